#!/usr/bin/env bash
# Fetches Debian's SDL2 and SDL2_mixer source packages (the versions the game is built and tested
# with) into a cache outside the source tree, for the Windows and web builds.
#
#   tools/fetch-sdl-sources.sh            prints the folder holding SDL2-<v>/ and SDL2_mixer-<v>/
#
# The machine's apt sources carry deb lines only; a private deb-src list for the same mirror and
# suite is used with private state folders, so the system's apt configuration is left untouched.
# STONESTOMP_CACHE (default ~/.cache/stonestomp) chooses the cache.
set -euo pipefail

SDL2_VERSION=2.26.5
MIXER_VERSION=2.6.2

cache=${STONESTOMP_CACHE:-$HOME/.cache/stonestomp}
out=$cache/sdl-src
if [[ -f $out/SDL2-$SDL2_VERSION/CMakeLists.txt && -f $out/SDL2_mixer-$MIXER_VERSION/CMakeLists.txt ]]; then
  echo "$out"
  exit 0
fi

need=()
for tool in dpkg-source:dpkg-dev gpgv:gpgv; do
  command -v "${tool%%:*}" >/dev/null || need+=("${tool##*:}")
done
if [[ ${#need[@]} -gt 0 ]]; then
  sudo=""; [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${need[@]}" >&2
fi

# The Debian mirror, suite and keyring the machine's own sources name (deb822 or one-line form).
mirror="" suite="" keyring=""
for f in /etc/apt/sources.list.d/*.sources; do
  [[ -f $f ]] || continue
  while IFS= read -r line; do
    case $line in
      URIs:*) uri=$(echo "${line#URIs:}" | awk '{print $1}') ;;
      Suites:*) s=$(echo "${line#Suites:}" | awk '{print $1}') ;;
      Signed-By:*) k=$(echo "${line#Signed-By:}" | awk '{print $1}') ;;
      "") if [[ -z $mirror && ${uri:-} == */debian && -n ${s:-} ]]; then
            mirror=$uri suite=$s keyring=${k:-}
          fi
          uri="" s="" k="" ;;
    esac
  done < <(cat "$f"; echo)
done
if [[ -z $mirror ]]; then
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] || continue
    read -r mirror suite < <(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { u = $i; s = $(i + 1); break }
                                  if (u ~ /\/debian\/?$/) { print u, s; exit } }' "$f") || true
    [[ -n $mirror ]] && break
  done
fi
if [[ -z $mirror || -z $suite ]]; then
  echo "fetch-sdl-sources: no Debian mirror found in /etc/apt/sources.list*" >&2
  exit 1
fi
[[ -n $keyring ]] || keyring=/usr/share/keyrings/debian-archive-keyring.gpg

apt_dir=$cache/apt
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$out"
cat > "$apt_dir/src.list" <<LIST
deb-src [signed-by=$keyring] $mirror $suite main
LIST
opts=(-o "Dir::Etc::SourceList=$apt_dir/src.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
      -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::Archives=$apt_dir/archives"
      -o "APT::Sandbox::User=root")
apt-get "${opts[@]}" -q update >&2

work=$(mktemp -d "$cache/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get "${opts[@]}" -q source libsdl2 libsdl2-mixer >&2)

for pair in "SDL2:libsdl2:$SDL2_VERSION" "SDL2_mixer:libsdl2-mixer:$MIXER_VERSION"; do
  IFS=: read -r name package version <<<"$pair"
  got=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name "$package-[0-9]*" -printf '%f\n' | head -n 1)
  if [[ $got != "$package-$version+dfsg" ]]; then
    echo "fetch-sdl-sources: expected Debian's $package $version, found ${got:-nothing}" >&2
    echo "  (the Windows and web builds are made and tested with SDL2 $SDL2_VERSION and SDL2_mixer $MIXER_VERSION)" >&2
    exit 1
  fi
  rm -rf "${out:?}/$name-$version"
  mv "$work/$got" "$out/$name-$version"
done
echo "$out"
