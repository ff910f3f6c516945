#!/usr/bin/env bash
# Builds SDL2 and SDL2_mixer for the browser with Debian's emscripten into a cached prefix.
#
#   tools/build-sdl-web.sh                   prints the prefix (include/, lib/, lib/pkgconfig/)
#   tools/build-sdl-web.sh --record-checks   rewrites tools/sdl-web-checks.cmake for this emscripten
#
# Only what the game uses is built: video, audio, events, timers and the software renderer;
# SDL2_mixer with WAV and dr_mp3 only. The prefix lives under STONESTOMP_CACHE (default
# ~/.cache/stonestomp), named after the SDL versions, the emscripten version and this script's
# hash, so a changed script or compiler builds afresh and an unchanged one costs nothing.
# The .pc files name the static libraries by path: emscripten reads -lSDL2_mixer as a request
# for one of its own ports, which Debian's frozen library cache cannot build.
# SDL2's configure runs some 160 checks, each an emscripten compile and link (over 5 minutes of
# CPU); their results for Debian 12's emscripten are kept in sdl-web-checks.cmake and preloaded
# when the same emscripten is installed. Another emscripten runs the checks itself.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

SDL2_VERSION=2.26.5
MIXER_VERSION=2.6.2

# Debian's emscripten and what it runs on; installed only when missing.
bash "$here/install-missing.sh" emscripten cmake make pkg-config
# Emscripten's JS optimiser finds Debian's acorn here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

record=0
[[ ${1:-} == --record-checks ]] && record=1
cache=${STONESTOMP_CACHE:-$HOME/.cache/stonestomp}
emver=$(dpkg-query -W -f='${Version}' emscripten)
checks=$here/sdl-web-checks.cmake
key=$( (cat "$0" "$checks"; echo "$emver") | sha256sum | cut -c1-12)
prefix=$cache/sdl-web/SDL2-$SDL2_VERSION-mixer-$MIXER_VERSION-$key
if [[ $record -eq 0 && -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi
preload=()
if [[ $record -eq 0 && $(sed -n 2p "$checks") == "# emscripten $emver" ]]; then
  preload=(-C "$checks")
elif [[ $record -eq 0 ]]; then
  echo "build-sdl-web: no kept check results for emscripten $emver: SDL2's configure runs them all" >&2
fi

src=$("$here/fetch-sdl-sources.sh")
jobs=${STONESTOMP_JOBS:-$(nproc)}
mkdir -p "$cache/sdl-web"
work=$(mktemp -d "$cache/sdl-web/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/prefix
started=$(date +%s)

# SDL2: no threads, joystick, haptic, sensors, power, locale, OpenGL (ES) renderers or dynamic loading.
emcmake cmake "${preload[@]}" -S "$src/SDL2-$SDL2_VERSION" -B "$work/sdl2" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$stage" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL2_DISABLE_SDL2MAIN=ON -DSDL2_DISABLE_UNINSTALL=ON \
  -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DSDL_ATOMIC=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF \
  -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
  -DSDL_LOADSO=OFF -DSDL_CPUINFO=OFF -DSDL_FILESYSTEM=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF \
  -DSDL_VULKAN=OFF -DSDL_DISKAUDIO=OFF -DSDL_CCACHE=OFF >&2
if [[ $record -eq 1 ]]; then
  # The checks' results are the cache's internal entries other than CMake's own.
  { echo "# CMake's check results for SDL2 $SDL2_VERSION, preloaded by build-sdl-web.sh (written by its --record-checks)."
    echo "# emscripten $emver"
    grep -E '^[A-Z][A-Z0-9_]*:INTERNAL=' "$work/sdl2/CMakeCache.txt" | grep -Ev '^(CMAKE_|FIND_PACKAGE_)' |
      sed -E 's/^([A-Z0-9_]+):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
  } > "$checks.new"
  mv "$checks.new" "$checks"
  echo "build-sdl-web: wrote $checks ($(( $(wc -l < "$checks") - 2 )) results)" >&2
  exit 0
fi
cmake --build "$work/sdl2" -j"$jobs" >&2
cmake --install "$work/sdl2" >&2

# SDL2_mixer: WAV and MP3 (its bundled dr_mp3), static, found through SDL2's CMake package.
emcmake cmake -S "$src/SDL2_mixer-$MIXER_VERSION" -B "$work/mixer" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_FIND_ROOT_PATH="$stage" -DSDL2_DIR="$stage/lib/cmake/SDL2" \
  -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
  -DSDL2MIXER_MP3_MPG123=OFF >&2
cmake --build "$work/mixer" -j"$jobs" >&2
cmake --install "$work/mixer" >&2

# Our own .pc files, replacing the installed ones: libraries named by path. The installed CMake
# packages and sdl2-config name the staging folder, so they go.
rm -rf "$stage/lib/cmake" "$stage/bin" "$stage/share"
pc=$stage/lib/pkgconfig
mkdir -p "$pc"
rm -f "$pc"/*.pc
cat > "$pc/sdl2.pc" <<PC
prefix=$prefix
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: sdl2
Description: SDL2 $SDL2_VERSION for emscripten (video, audio, events, timers, software renderer)
Version: $SDL2_VERSION
Libs: \${libdir}/libSDL2.a
Cflags: -I\${includedir}/SDL2 -I\${includedir} -D_REENTRANT
PC
cat > "$pc/SDL2_mixer.pc" <<PC
prefix=$prefix
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: SDL2_mixer
Description: SDL2_mixer $MIXER_VERSION for emscripten (WAV, dr_mp3)
Version: $MIXER_VERSION
Requires: sdl2
Libs: \${libdir}/libSDL2_mixer.a
Cflags: -I\${includedir}/SDL2
PC
for lib in libSDL2.a libSDL2_mixer.a; do
  [[ -f $stage/lib/$lib ]] || { echo "build-sdl-web: $lib was not built" >&2; exit 1; }
done

rm -rf "$prefix"
mv "$stage" "$prefix"
echo "built in $(( $(date +%s) - started )) s" > "$prefix/.complete"
echo "build-sdl-web: SDL2 and SDL2_mixer built in $(( $(date +%s) - started )) s" >&2
echo "$prefix"
