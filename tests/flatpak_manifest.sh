#!/usr/bin/env bash
# The Flatpak manifest, checked as far as this machine can (the runtimes are out of reach):
# flatpak-builder parses it, every file it names exists, every archive has a checksum, and one id
# names the app in the manifest, the metainfo, the desktop entry and the icons.
set -euo pipefail
build=$1 source=$2
command -v flatpak-builder >/dev/null || { echo "skipped: no flatpak-builder (tools/install-deps.sh --tests)"; exit 77; }
manifest=$source/package/org.stonestomp.stonestomp.yml
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
json=$work/manifest.json
(cd "$work" && flatpak-builder --show-manifest "$manifest") > "$json"  # it keeps state in its working folder
id=$(sed -n 's/^set(STONESTOMP_APP_ID \(.*\))$/\1/p' "$source/package/CMakeLists.txt")
python3 - "$manifest" "$id" "$build" "$json" <<'PY'
import json, os, re, sys
manifest, app_id, build = sys.argv[1], sys.argv[2], sys.argv[3]
m = json.load(open(sys.argv[4], encoding="utf-8"))
here = os.path.dirname(manifest)
problems = []
if m.get("id") != app_id:
    problems.append(f"the manifest's id {m.get('id')} is not {app_id}")
if m.get("runtime") != "org.freedesktop.Platform" or m.get("sdk") != "org.freedesktop.Sdk":
    problems.append("not the freedesktop runtime")
if m.get("command") != "stonestomp":
    problems.append(f"the command is {m.get('command')}")
names = [module["name"] for module in m["modules"]]
if names != ["SDL2_mixer", "stonestomp"]:
    problems.append(f"modules {names}")
for module in m["modules"]:
    for src in module.get("sources", []):
        if "path" in src and not os.path.exists(os.path.join(here, src["path"])):
            problems.append(f"{module['name']}: no {src['path']}")
        if src.get("type") in ("archive", "file") and "url" in src:
            if not re.fullmatch(r"[0-9a-f]{64}", src.get("sha256", "")):
                problems.append(f"{module['name']}: {src['url']} has no sha256")
        if src.get("type") == "dir" and not os.path.isfile(os.path.join(here, src["path"], "CMakeLists.txt")):
            problems.append(f"{module['name']}: {src['path']} is not the source tree")
game = m["modules"][-1]
if "-DSTONESTOMP_BIN_DIR=bin" not in game.get("config-opts", []):
    problems.append("the game is not installed in /app/bin")

# The ids of what the game installs, from the build's own files.
metainfo = os.path.join(build, "package", app_id + ".metainfo.xml")
desktop = os.path.join(here, app_id + ".desktop")
for path in (metainfo, desktop):
    if not os.path.isfile(path):
        problems.append(f"no {path}")
if not problems:
    text = open(metainfo, encoding="utf-8").read()
    if f"<id>{app_id}</id>" not in text or f'<launchable type="desktop-id">{app_id}.desktop</launchable>' not in text:
        problems.append("the metainfo names another id")
    if f"Icon={app_id}\n" not in open(desktop, encoding="utf-8").read():
        problems.append("the desktop entry's icon is not the app id")
    cmake = open(os.path.join(here, "CMakeLists.txt"), encoding="utf-8").read()
    if "RENAME ${STONESTOMP_APP_ID}.png" not in cmake:
        problems.append("the icons are not installed under the app id")
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
PY
echo ok
