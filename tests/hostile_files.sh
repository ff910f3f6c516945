#!/usr/bin/env bash
# Hostile set-ups in and around a copy of the game folder (planted links, FIFOs, folders, stale
# temporary files, a file size limit, huge picture headers, a huge sparse key file, a lock file that
# is no plain file or is held by another game for ever), each played
# through the whole of tests/replays/full_game.txt by the replay tool within a time limit: the
# game ends with status 0, nothing outside the game folder changes, and the stored best is kept
# or correctly replaced.
set -euo pipefail
build=$1 source=$2
replay=$build/tools/stonestomp-replay
script=$source/tests/replays/full_game.txt
root=$(mktemp -d)
holder=""
trap '[[ -n $holder ]] && kill "$holder" 2>/dev/null; rm -rf "$root"' EXIT
game=$root/game outside=$root/outside
limit=${HOSTILE_TIMEOUT:-300}

le32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
le16() { printf "$(printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)))"; }
number() { od -An -tu4 "$1" | tr -d ' '; }
keys_default=" 07 00 00 00 c8 00 00 00 cd 00 00 00 d0 00 00 00 cb 00 00 00 2c 00 00 00 2d 00 00 00 2a 00 00 00 "
bytes() { od -An -tx1 -v "$1" | tr -s ' \n' ' '; }

# A BMP header of the given header size, sides, bits per pixel and compression, then filler.
bmp() {  # info-size width height bits compression total-size
    { printf 'BM'; le32 "$6"; le32 0; le32 $((14 + $1)); le32 "$1"
      if (( $1 == 12 )); then le16 "$2"; le16 "$3"; le16 1; le16 "$4"
      else le32 "$2"; le32 "$3"; le16 1; le16 "$4"; le32 "$5"; le32 0; le32 0; le32 0; le32 0; le32 0; fi
      head -c $(($6 - 14 - $1)) /dev/zero; }
}

# Each case: set_<name> prepares $game (working directory), check_<name> looks at it afterwards.
# pixels=1 draws every frame, so that pictures are decoded in full.
set_score_temp_link() { le32 1000 > Data/Score.dat; ln -s "$outside/precious" Data/Score.dat.new; }
check_score_temp_link() { [[ ! -L Data/Score.dat && $(number Data/Score.dat) == "$final" ]]; }

set_keys_temp_link() { ln -s "$outside/precious" Data/KeyConfig.dat.new; }
check_keys_temp_link() { [[ ! -L Data/KeyConfig.dat && "$(bytes Data/KeyConfig.dat)" == "$keys_default" ]]; }

set_score_link_out() { ln -s "$outside/best" Data/Score.dat; }
check_score_link_out() { [[ ! -L Data/Score.dat && $(number Data/Score.dat) == "$final" ]]; }

set_score_fifo() { mkfifo Data/Score.dat; }
check_score_fifo() { [[ -p Data/Score.dat && ! -e Data/Score.dat.new ]]; }

set_score_temp_fifo() { le32 1000 > Data/Score.dat; mkfifo Data/Score.dat.new; }
check_score_temp_fifo() { [[ $(number Data/Score.dat) == "$final" && ! -e Data/Score.dat.new ]]; }

set_keys_fifo() { mkfifo Data/KeyConfig.dat; }
check_keys_fifo() { [[ "$(bytes Data/KeyConfig.dat)" == "$keys_default" ]]; }

set_score_temp_folder() { le32 1000 > Data/Score.dat; mkdir -p Data/Score.dat.new/inside; }
check_score_temp_folder() { [[ $(number Data/Score.dat) == 1000 && -d Data/Score.dat.new/inside ]]; }

set_stale_temp() { le32 1000 > Data/Score.dat; printf 'half' > Data/Score.dat.new; printf 'x' > Data/KeyConfig.dat.new; }
check_stale_temp() { [[ $(number Data/Score.dat) == "$final" && ! -e Data/Score.dat.new ]]; }

set_stale_temp_no_record() { le32 4000000 > Data/Score.dat; printf 'half' > Data/Score.dat.new; }
check_stale_temp_no_record() { [[ $(number Data/Score.dat) == 4000000 ]]; }

set_no_file_size() { le32 1000 > Data/Score.dat; run_prefix=(prlimit --fsize=0); }
check_no_file_size() { [[ $(number Data/Score.dat) == 1000 && ! -e Data/Score.dat.new && ! -e Data/KeyConfig.dat && ! -e Data/KeyConfig.dat.new ]]; }

set_keys_sparse_huge_count() { le32 2147483647 > Data/KeyConfig.dat; truncate -s 8G Data/KeyConfig.dat; }
check_keys_sparse_huge_count() { [[ "$(bytes Data/KeyConfig.dat)" == "$keys_default" ]]; }

set_picture_fifo() { rm image/00_g_golem.bmp; mkfifo image/00_g_golem.bmp; pixels=1; }
check_picture_fifo() { [[ -p image/00_g_golem.bmp ]]; }

set_picture_folder() { rm image/05_tg_mountain.bmp; mkdir image/05_tg_mountain.bmp; pixels=1; }
check_picture_folder() { true; }

set_sounds_fifo() { rm sound/03_se_atack.wav sound/00_bgm_title.mp3; mkfifo sound/03_se_atack.wav sound/00_bgm_title.mp3; }
check_sounds_fifo() { [[ -p sound/03_se_atack.wav ]]; }

set_sound_device() { rm sound/04_se_explosion.wav; ln -s /dev/zero sound/04_se_explosion.wav; }
check_sound_device() { true; }

set_picture_60000_square() { bmp 40 60000 60000 24 0 54 > image/00_g_golem.bmp; pixels=1; }
check_picture_60000_square() { true; }

set_picture_rle8_16384_square() { bmp 40 16384 16384 8 1 64 > image/05_tg_mountain.bmp; pixels=1; }
check_picture_rle8_16384_square() { true; }

set_picture_rle8_16384_by_32769() { bmp 40 16384 32769 8 1 64 > image/18_tg_frame.bmp; pixels=1; }
check_picture_rle8_16384_by_32769() { true; }

set_picture_height_minus_2_31() { bmp 40 16 $((1 << 31)) 24 0 54 > image/04_tg_ground_chip.bmp; pixels=1; }
check_picture_height_minus_2_31() { true; }

set_picture_old_header_65535() { bmp 12 65535 65535 24 0 26 > image/14_g_number.bmp; pixels=1; }
check_picture_old_header_65535() { true; }

set_record_fifo() { mkfifo "$outside/listen"; record=$outside/listen; }
check_record_fifo() { grep -q "stonestomp: cannot record to $outside/listen" "$root/stderr"; }

# The lock file: never followed, never waited on; when it cannot be locked the stored best stays.
set_lock_fifo() { le32 1000 > Data/Score.dat; mkfifo Data/Save.lock; }
check_lock_fifo() { [[ -p Data/Save.lock && $(number Data/Score.dat) == 1000 ]] && said "Data/Save.lock cannot be locked"; }

set_lock_link_out() { le32 1000 > Data/Score.dat; ln -s "$outside/precious" Data/Save.lock; }
check_lock_link_out() { [[ -L Data/Save.lock && $(number Data/Score.dat) == 1000 ]] && said "cannot be locked"; }

set_lock_dangling_link() { le32 1000 > Data/Score.dat; ln -s "$outside/made" Data/Save.lock; }
check_lock_dangling_link() { [[ ! -e "$outside/made" && $(number Data/Score.dat) == 1000 ]]; }

set_lock_folder() { le32 1000 > Data/Score.dat; mkdir Data/Save.lock; }
check_lock_folder() { [[ -d Data/Save.lock && $(number Data/Score.dat) == 1000 ]] && said "cannot be locked"; }

# Read-only to its owner: it still takes a lock when opened for reading.
set_lock_unwritable() { le32 1000 > Data/Score.dat; : > Data/Save.lock; chmod 0444 Data/Save.lock; }
check_lock_unwritable() { [[ $(number Data/Score.dat) == "$final" ]] && run_verifies; }

# Another game that never lets go: each save waits a few seconds, then passes over, and says so.
set_lock_held() {
    le32 1000 > Data/Score.dat
    : > Data/Save.lock
    flock Data/Save.lock sleep 120 & holder=$!
    for _ in $(seq 100); do flock -n Data/Save.lock true || break; sleep 0.05; done
}
check_lock_held() {
    kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null || true; holder=""
    [[ $(number Data/Score.dat) == 1000 && ! -e Data/BestRun.txt ]] && said "the new best not saved: another game kept Data/Save.lock locked"
}

said() { grep -qF -- "$1" "$root/stderr"; }
run_verifies() { "$replay" --verify Data/BestRun.txt >/dev/null; }

cases=(score_temp_link keys_temp_link score_link_out score_fifo score_temp_fifo keys_fifo
       score_temp_folder stale_temp stale_temp_no_record no_file_size keys_sparse_huge_count
       picture_fifo picture_folder sounds_fifo sound_device picture_60000_square
       picture_rle8_16384_square picture_rle8_16384_by_32769 picture_height_minus_2_31
       picture_old_header_65535 record_fifo lock_fifo lock_link_out lock_dangling_link lock_folder
       lock_unwritable lock_held)

# Everything outside the game folder: names, types, sizes, times and contents.
snapshot() {
    (cd "$root" && find . -mindepth 1 -path ./game -prune -o -path ./stderr -prune -o -printf '%p %y %s %T@\n' | sort
     find outside -type f -exec sha256sum {} + | sort)
}

# The distance full_game.txt reaches, from a game in order: a stored best of 1000 is beaten by it.
mkdir -p "$game/Data"
cp -r "$source/game/image" "$source/game/sound" "$game/"
le32 1000 > "$game/Data/Score.dat"
(cd "$game" && timeout -s KILL "$limit" "$replay" "$script")
final=$(number "$game/Data/Score.dat")
(( final > 1000 )) || { echo "the reference game set no new best ($final)"; exit 1; }

failed=0
for name in "${cases[@]}"; do
    rm -rf "$game" "$outside"
    mkdir -p "$game/Data" "$outside"
    cp -r "$source/game/image" "$source/game/sound" "$game/"
    printf 'precious' > "$outside/precious"
    le32 1000 > "$outside/best"
    pixels=0 record="" run_prefix=()
    cd "$game"
    "set_$name"
    before=$(snapshot)
    options=()
    (( pixels )) && options=(--shots 1000 --shot-dir "$game")
    status=0
    STONESTOMP_RECORD=$record timeout -s KILL "$limit" ${run_prefix[@]+"${run_prefix[@]}"} \
        "$replay" "$script" ${options[@]+"${options[@]}"} 2>"$root/stderr" || status=$?
    problem=""
    if (( status == 137 )); then problem="no end within $limit s"
    elif (( status != 0 )); then problem="exit status $status"
    elif [[ "$(snapshot)" != "$before" ]]; then problem="a file outside the game folder changed"
    elif ! "check_$name"; then problem="the game folder is not as it should be"
    fi
    cd "$root"
    if [[ -n "$problem" ]]; then
        echo "FAIL $name: $problem"
        sed 's/^/    /' "$root/stderr" | head -n 20
        ls -la "$game/Data" | sed 's/^/    /'
        failed=1
    else
        echo "ok   $name"
    fi
done
exit $failed
