#!/usr/bin/env bash
# The settings screen in a real X window: F1 opens it over the game; the effects go to 30 %, the
# music to 0 and the left arm to A, all by keys; F1 closes it. A whole game is then played with A
# for the left arm (Z does nothing), the screen opened and closed again in the middle of the
# battle, and the recording replays headless to the same best score. Started again, the game keeps
# the settings and the key. A settings file of garbage, a FIFO or a link out of Data/ in its place
# starts with the defaults and nothing outside Data/ changes.
set -euo pipefail
build=$1 source=$2
source "$source/tests/support/scratch.bash"

source "$source/tests/support/xvfb.bash"
start_xvfb 391 440

source "$source/tests/support/key_play.bash"
# A tap: the screen takes every key press, however short.
tap() { local key=$1 n=${2:-1}; for _ in $(seq "$n"); do xdotool key "$key"; sleep 0.05; done; }
setting() { awk -v name="$2" '$1 == name { print $2 }' "$1/Data/Settings.txt"; }
keys() { od -An -td4 -v "$1/Data/KeyConfig.dat" | xargs; }

# The screen, by keys alone: the rows start at the music's volume.
game_folder "$dir/set"
start set --scale 1
tap F1
sleep 0.3
tap Down           # effects
tap Left 7         # 100 % to 30 %
tap Up             # music
tap Left 10        # to 0
tap Down 12        # the left arm's key
tap Return
tap z              # its own key first: nothing changes
tap Return
tap a              # then A
tap F1
sleep 0.5
[[ $(setting "$dir/set" music) == 0 && $(setting "$dir/set" effects) == 30 ]] || {
  echo "set: the settings file holds:"; cat "$dir/set/Data/Settings.txt"; exit 1; }
[[ $(setting "$dir/set" scale) == 0 ]] || { echo "set: --scale 1 was stored"; exit 1; }
[[ $(keys "$dir/set") == "7 200 205 208 203 30 45 42" ]] || { echo "set: the key file holds $(keys "$dir/set")"; exit 1; }

# A whole game with A as the left button, the screen opened and closed in the battle.
hold z 0.3         # Z is no longer the left button
hold a 0.15        # skips the intro
sleep 1
move_to 120 212
hold a 0.15        # Start
sleep 6
for round in $(seq 60); do
  [[ $(score_of "$dir/set") != 0 ]] && break
  if ((round == 2)); then
    tap F1
    sleep 1
    tap Down 3     # through the rows and back, changing nothing
    tap Up 3
    tap F1
  fi
  hold Right 0.3
  hold a 0.5
  hold Left 0.2
  hold x 0.5
  hold Shift_L 0.2
  ((round % 2)) && hold Down 0.2 || hold Up 0.2
  sleep 0.3
done
sleep 1
finish set
played=$(score_of "$dir/set")
[[ $played != 0 ]] || { echo "set: the game never ended, no best score was saved"; exit 1; }
(($(passes_with "$dir/set.txt" 1) > 0)) || { echo "set: A never held the left button"; exit 1; }
game_folder "$dir/set-replay"
(cd "$dir/set-replay" && "$build/tools/stonestomp-replay" "$dir/set.txt")
replayed=$(score_of "$dir/set-replay")
echo "set: best saved $played, replayed $replayed"
[[ $played == "$replayed" ]] || { echo "set: the replayed recording saves a different best score"; exit 1; }

# Started again: the screen opens on music 0 (one step up gives 10) and A is still the left arm.
start set --scale 1
tap F1
sleep 0.3
tap Right          # the music, from 0
tap F1
sleep 0.3
hold z 0.3
sleep 0.2
hold a 0.3
sleep 0.2
finish set
[[ $(setting "$dir/set" music) == 10 && $(setting "$dir/set" effects) == 30 ]] || {
  echo "again: the settings file holds:"; cat "$dir/set/Data/Settings.txt"; exit 1; }
[[ $(keys "$dir/set") == "7 200 205 208 203 30 45 42" ]] || { echo "again: the key file holds $(keys "$dir/set")"; exit 1; }
held=$(passes_with "$dir/set.txt" 1)
((held >= 5 && held <= 40)) || { echo "again: the left button was held for $held passes (A only, 0.3 s)"; exit 1; }

# Hostile settings files: the game starts with the defaults, writes nothing outside Data/, and
# leaves what stands there as it is until the screen changes something.
mkdir -p "$dir/outside"
printf 'music 5\n' > "$dir/outside/precious"
what_stands() {  # case: the settings file's type, link and bytes
  local file=$dir/$1/Data/Settings.txt
  find "$file" -maxdepth 0 -printf '%y %s %l\n'
  [[ -f $file && ! -L $file ]] && md5sum < "$file"
  return 0
}
for case in garbage fifo link; do
  game_folder "$dir/$case"
  case $case in
    garbage) head -c 3000 /dev/urandom > "$dir/$case/Data/Settings.txt"; printf '\nmusic 9999\neffects -4\n' >> "$dir/$case/Data/Settings.txt" ;;
    fifo) mkfifo "$dir/$case/Data/Settings.txt" ;;
    link) ln -s "$dir/outside/precious" "$dir/$case/Data/Settings.txt" ;;
  esac
  before=$(what_stands "$case")
  start "$case" --scale 1
  [[ $(what_stands "$case") == "$before" ]] || { echo "$case: the start changed Data/Settings.txt"; exit 1; }
  tap F1
  sleep 0.3
  # The defaults: the music at 100 % goes to 90 %.
  tap Left
  tap F1
  sleep 0.3
  finish "$case"
  [[ $(setting "$dir/$case" music) == 90 && $(setting "$dir/$case" effects) == 100 ]] || {
    echo "$case: the settings file holds:"; cat "$dir/$case/Data/Settings.txt"; exit 1; }
  [[ -f "$dir/$case/Data/Settings.txt" && ! -L "$dir/$case/Data/Settings.txt" ]] || { echo "$case: not replaced by a plain file"; exit 1; }
  [[ $(cat "$dir/outside/precious") == "music 5" ]] || { echo "$case: the file outside Data/ changed"; exit 1; }
  [[ $(ls "$dir/outside") == precious ]] || { echo "$case: something was written beside it"; exit 1; }
  [[ ! -e "$dir/$case/Data/Settings.txt.new" ]] || { echo "$case: a temporary file was left"; exit 1; }
done
echo ok
