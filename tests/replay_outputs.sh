#!/usr/bin/env bash
# Output that cannot be written is never lost in silence: the replay tool says so on standard
# error and exits non-zero (a trace to a full device or past a file size limit, pictures past the
# last frame, out of range or in no folder), and refuses scripts beyond its limits with file:line;
# the game says so when its recording cannot be written, and plays on.
set -euo pipefail
build=$1 source=$2
replay=$build/tools/stonestomp-replay
full=$source/tests/replays/full_game.txt
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/game" "$dir/game/Data"
cp -r "$source/game/image" "$source/game/sound" "$dir/game/"
cd "$dir/game"

printf '5 320 240 0\n1 320 240 1\n30 320 240 0\n' > "$dir/short.txt"
printf '10 320 240 0\n1 320 240 0 esc\n20 320 240 0\n' > "$dir/escape.txt"
printf '# too long\n1 0 0 0\n1000000000000 0 0 0\n' > "$dir/long_count.txt"
printf '6000000 0 0 0\n4000000 0 0 0\n1 0 0 0\n' > "$dir/long_total.txt"

failed=0
# expect <name> <wanted status: 0, nonzero or a number> <text wanted on stderr> <command...>
expect() {
    local name=$1 want=$2 text=$3
    shift 3
    # Standard error through a pipe: a file size limit on the command must not cut the message.
    set +e
    timeout -s KILL 120 "$@" 2>&1 >"$dir/out" | cat >"$dir/err"
    local status=${PIPESTATUS[0]}
    set -e
    local ok=1
    case $want in
        nonzero) (( status != 0 && status != 137 )) || ok=0 ;;
        *) (( status == want )) || ok=0 ;;
    esac
    [[ -z "$text" ]] || grep -qF -- "$text" "$dir/err" || ok=0
    if (( ok )); then
        echo "ok   $name"
    else
        echo "FAIL $name: exit status $status, wanted $want with '$text' on standard error; it said:"
        sed 's/^/    /' "$dir/err" | head -n 10
        failed=1
    fi
}

# The replay tool's own outputs.
expect trace_to_full_device nonzero "the trace could not be written to /dev/full" \
    "$replay" "$full" --trace /dev/full
expect trace_past_file_size_limit nonzero "the trace could not be written to $dir/trace.json" \
    prlimit --fsize=100000 "$replay" "$full" --trace "$dir/trace.json"
expect trace_to_missing_folder nonzero "cannot write $dir/none/trace.json" \
    "$replay" "$full" --trace "$dir/none/trace.json"
expect shot_past_the_last_frame nonzero "past the script's last frame" \
    "$replay" "$dir/short.txt" --shots 10,37 --shot-dir "$dir"
expect shot_out_of_range nonzero "--shots takes frame numbers" \
    "$replay" "$dir/short.txt" --shots 99999999999999999999 --shot-dir "$dir"
expect shot_after_the_game_ended nonzero "no picture of frame 20: the game ended after frame 11" \
    "$replay" "$dir/escape.txt" --shots 5,20 --shot-dir "$dir"
expect shot_into_missing_folder nonzero "could not be written to $dir/none" \
    "$replay" "$dir/short.txt" --shots 3 --shot-dir "$dir/none"
[[ -f "$dir/frame-000005.bmp" ]] || { echo "FAIL: the picture of frame 5 was not kept"; failed=1; }
expect png_shot_to_full_device nonzero "could not be written to /dev/full" \
    "$replay" "$dir/short.txt" --shots 3 --shot-dir /dev/full --shot-format png
for bad in "--shot-scale 2" "--shot-format png --shot-scale 9" "--shot-format png --shot-scale 0" \
           "--shot-format png --shot-scale 2x" "--shot-format jpg"; do
    # shellcheck disable=SC2086  # the options are split on purpose
    expect "shot_options_${bad// /_}" 2 "usage: stonestomp-replay" \
        "$replay" "$dir/short.txt" --shots 3 --shot-dir "$dir" $bad
done

# Scripts beyond the limits are refused, naming the file and line; /dev/zero is not read for ever.
expect count_beyond_the_limit 2 "$dir/long_count.txt:3: count must be a whole number from 1 to 10000000" \
    "$replay" "$dir/long_count.txt"
expect total_beyond_the_limit 2 "$dir/long_total.txt:3: too many passes: a script holds at most 10000000" \
    "$replay" "$dir/long_total.txt"
expect endless_script 2 "/dev/zero: larger than a script may be" "$replay" /dev/zero

# The pointer anywhere in 32 bits: the game confines it and plays the whole script.
{ head -n 8 "$full"; printf '200 2147483647 -2147483648 3\n100 -2147483648 2147483647 4\n300 -2147483648 -2147483648 1\n'; } \
    > "$dir/far.txt"
expect pointer_at_the_32_bit_limits 0 "" "$replay" "$dir/far.txt" --trace "$dir/far.json"
[[ $(wc -l < "$dir/far.json") -eq 613 ]] || { echo "FAIL: far.txt traced $(wc -l < "$dir/far.json") passes"; failed=1; }

# The recording the game keeps on request: a message, and the game plays on to its end.
expect record_into_missing_folder 0 "stonestomp: cannot record to $dir/none/rec.txt" \
    env STONESTOMP_RECORD="$dir/none/rec.txt" "$replay" "$dir/short.txt"
expect record_to_a_device 0 "stonestomp: cannot record to /dev/full" \
    env STONESTOMP_RECORD=/dev/full "$replay" "$dir/short.txt"
expect record_past_file_size_limit 0 "stonestomp: cannot write the recording $dir/rec.txt" \
    env STONESTOMP_RECORD="$dir/rec.txt" prlimit --fsize=20 "$replay" "$dir/short.txt"
exit $failed
