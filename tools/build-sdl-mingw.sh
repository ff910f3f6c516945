#!/usr/bin/env bash
# Cross-builds SDL2 and SDL2_mixer for Windows x86-64 with mingw-w64 into a cached prefix outside
# the source tree, with only what the game uses, and prints the prefix.
#
#   tools/build-sdl-mingw.sh          prints the prefix (building it first if it is not cached)
#
# The prefix is $STONESTOMP_CACHE/sdl-mingw/<SDL2>-<mixer>-<hash of this script and the toolchain
# file> (STONESTOMP_CACHE defaults to ~/.cache/stonestomp), so a changed build rebuilds. SDL keeps
# video (GDI framebuffer), the software renderer, events, audio (WASAPI, DirectSound, winmm),
# threads, timers and game controllers (joystick through raw input, XInput, DirectInput, HIDAPI
# and the virtual joystick the tests drive); haptic, sensor, power, OpenGL, Vulkan and Direct3D
# are off.
# SDL2_mixer keeps WAV and its bundled dr_mp3 only.
set -euo pipefail

SDL2_VERSION=2.26.5
MIXER_VERSION=2.6.2
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
toolchain=$root/cmake/mingw-w64.cmake
jobs=${STONESTOMP_JOBS:-$(nproc)}

bash "$here/install-missing.sh" --no-recommends g++-mingw-w64-x86-64-posix mingw-w64-tools cmake pkg-config

cache=${STONESTOMP_CACHE:-$HOME/.cache/stonestomp}
key=$(cat "$0" "$toolchain" | sha256sum | cut -c1-12)
prefix=$cache/sdl-mingw/$SDL2_VERSION-$MIXER_VERSION-$key
if [[ -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi

src=$(bash "$here/fetch-sdl-sources.sh")
started=$(date +%s)
rm -rf "$prefix"
work=$(mktemp -d "$cache/sdl-mingw-build.XXXXXX")
trap 'rm -rf "$work"' EXIT

common=(-G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DSTONESTOMP_SDL_PREFIX="$prefix"
        -Wno-dev --log-level=WARNING)

cmake -S "$src/SDL2-$SDL2_VERSION" -B "$work/sdl2" "${common[@]}" \
  -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_CCACHE=OFF \
  -DSDL_JOYSTICK=ON -DSDL_HIDAPI=ON -DSDL_HIDAPI_JOYSTICK=ON -DSDL_VIRTUAL_JOYSTICK=ON -DSDL_XINPUT=ON \
  -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
  -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF -DSDL_RENDER_D3D=OFF \
  -DSDL_DISKAUDIO=OFF -DSDL_OFFSCREEN=OFF >&2
cmake --build "$work/sdl2" -j"$jobs" >&2
cmake --install "$work/sdl2" >&2

cmake -S "$src/SDL2_mixer-$MIXER_VERSION" -B "$work/mixer" "${common[@]}" \
  -DBUILD_SHARED_LIBS=ON -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
  -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB >&2
cmake --build "$work/mixer" -j"$jobs" >&2
cmake --install "$work/mixer" >&2

for dll in SDL2.dll SDL2_mixer.dll; do
  if [[ ! -f $prefix/bin/$dll ]]; then
    echo "build-sdl-mingw: $dll was not built" >&2
    exit 1
  fi
done
echo "SDL2 $SDL2_VERSION and SDL2_mixer $MIXER_VERSION built in $(( $(date +%s) - started )) s" >&2
touch "$prefix/.complete"
echo "$prefix"
