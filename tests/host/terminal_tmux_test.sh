#!/usr/bin/env bash
# The show in a real terminal (a tmux pane): it takes the alternate screen,
# draws, takes a key, leaves the credits as ordinary text and the terminal as
# it found it; Ctrl+C during a recording leaves a complete GIF or none; SIGTERM
# too gives the terminal back; stopped (SIGTSTP from outside, or Ctrl+Z) it
# gives the terminal back until `fg` and then goes on, reading keys one by one;
# paused with F9, it steps and seeks with the keys.
# Usage: terminal_tmux_test.sh DROWSMERE ASSETS_DIR     (exit 77: skipped)
set -uo pipefail
drowsmere=$(realpath "$1")
assets=$(realpath "$2")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
# Our own tmux server (-S below), and nothing of the desktop or terminal the
# test was started from reaches the pane: the show must pick the terminal.
unset DISPLAY WAYLAND_DISPLAY TMUX TMUX_PANE COLORTERM

work=$(mktemp -d)
# A server of our own on a socket in our own folder, never the user's.
socket="$work/tmux.socket"
tmux_() { tmux -S "$socket" -f /dev/null "$@"; }
cleanup() { tmux_ kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Waits (up to 60 s) until a command succeeds.
wait_for() {
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
pane_flag() { [[ $(tmux_ display-message -p -t show "#{$1}") == "$2" ]]; }

tmux_ new-session -d -s show -x 100 -y 30 -e TERM=xterm-256color -e COLORTERM=truecolor "bash --norc --noprofile"
tmux_ pipe-pane -t show -o "cat >>'$work/pane.log'"
tmux_ send-keys -t show "cd '$work' && PS1='$ ' && stty -a >before.txt && clear" Enter
wait_for test -s "$work/before.txt" || fail "the shell in the pane did not start"

# --- a run that ends by itself or by a key ---------------------------------
tmux_ send-keys -t show "'$drowsmere' --dir '$assets'; echo \$? >status.txt; stty -a >after.txt" Enter
if wait_for pane_flag alternate_on 1; then
    # A picture or the credits page is drawn: the pane is not blank.
    wait_for bash -c "tmux -S '$socket' capture-pane -p -t show | grep -q '[^[:space:]]'" ||
        fail "nothing was drawn on the alternate screen"
    tmux_ send-keys -t show x
fi
wait_for test -s "$work/after.txt" || fail "the show did not end"
[[ $(cat "$work/status.txt") == 1 ]] || fail "exit status $(cat "$work/status.txt"), not 1"

log=$(cat -v "$work/pane.log")
[[ $log == *'^[[?1049h'* ]] || fail "the alternate screen was never entered"
[[ $log == *'^[[?25l'* ]] || fail "the cursor was never hidden"
drawn=${log#*'^[[?1049h'}
drawn=${drawn%%'^[[?1049l'*}
[[ $drawn == *'^[[38;2;'* ]] || fail "nothing was drawn in 24-bit colour"
after=${log##*'^[[?1049l'}
[[ $after == *'Not bad for 7 hours work ;)'* ]] || fail "the credits were not left as text after the show"
tmux_ capture-pane -p -t show >"$work/screen.txt"
grep -q "^Drowsmere v0.1$" "$work/screen.txt" || fail "the credits are not on the screen at the end: $(cat "$work/screen.txt")"
pane_flag alternate_on 0 || fail "the alternate screen is still on"
pane_flag cursor_flag 1 || fail "the cursor is still hidden"
cmp -s "$work/before.txt" "$work/after.txt" || fail "the terminal settings changed: $(diff "$work/before.txt" "$work/after.txt")"
grep -qw -- "-echo" "$work/after.txt" && fail "echo is off"
grep -qw -- "-icanon" "$work/after.txt" && fail "line mode is off"

# --- Ctrl+C during a recording ---------------------------------------------
rm -f "$work/status.txt" "$work/after.txt"
tmux_ send-keys -t show "clear; '$drowsmere' --dir '$assets' --terminal --record cut.gif 2>err.txt; echo \$? >status.txt; stty -a >after.txt" Enter
wait_for pane_flag alternate_on 1 && tmux_ send-keys -t show C-c
wait_for test -s "$work/after.txt" || fail "the interrupted show did not end"
status=$(cat "$work/status.txt")
case $status in
    130)
        [[ ! -e $work/cut.gif ]] || fail "an interrupted recording left cut.gif"
        grep -q "cut.gif was not written" "$work/err.txt" || fail "no message about the recording: $(cat "$work/err.txt")"
        ;;
    1)  # The show had ended before the key arrived: the recording must be whole.
        if command -v ffprobe >/dev/null; then
            ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$work/cut.gif" | grep -q '^[1-9]' ||
                fail "the recording does not play"
        else
            [[ $(head -c 6 "$work/cut.gif") == GIF89a ]] || fail "the recording is not a GIF"
        fi
        ;;
    *) fail "exit status $status after Ctrl+C" ;;
esac
compgen -G "$work/cut.gif.*.partial" >/dev/null && fail "the working file was left behind"
cmp -s "$work/before.txt" "$work/after.txt" || fail "the terminal settings changed after Ctrl+C"
pane_flag alternate_on 0 || fail "the alternate screen is still on after Ctrl+C"

# --- SIGTERM, as a service manager or kill sends it --------------------------
rm -f "$work/status.txt" "$work/after.txt"
tmux_ send-keys -t show "clear; '$drowsmere' --dir '$assets' --terminal; echo \$? >status.txt; stty -a >after.txt" Enter
if wait_for pane_flag alternate_on 1; then
    shell=$(tmux_ display-message -p -t show "#{pane_pid}")
    show=$(ps -o pid= --ppid "$shell" | head -n 1)
    [[ -n $show ]] && kill -TERM "$show"
fi
wait_for test -s "$work/after.txt" || fail "the show did not end after SIGTERM"
status=$(cat "$work/status.txt")
[[ $status == 143 || $status == 1 ]] || fail "exit status $status after SIGTERM"
cmp -s "$work/before.txt" "$work/after.txt" || fail "the terminal settings changed after SIGTERM"
pane_flag alternate_on 0 || fail "the alternate screen is still on after SIGTERM"
pane_flag cursor_flag 1 || fail "the cursor is still hidden after SIGTERM"

# --- pixel graphics asked for inside tmux: one line says what is drawn -------
rm -f "$work/status.txt" "$work/err.txt"
logged=$(stat -c %s "$work/pane.log")
tmux_ send-keys -t show "clear; '$drowsmere' --dir '$assets' --terminal-graphics kitty --key-at 0.5 2>err.txt; echo \$? >status.txt" Enter
wait_for test -s "$work/status.txt" || fail "the show with --terminal-graphics kitty did not end"
[[ $(wc -l <"$work/err.txt") == 1 ]] && grep -q "^drowsmere: --terminal-graphics kitty: inside tmux.*drawing with coloured blocks instead$" "$work/err.txt" ||
    fail "no single line about the graphics drawn instead: $(cat "$work/err.txt")"
tail -c +$((logged + 1)) "$work/pane.log" | grep -q -- $'\u2580' || fail "no blocks were drawn instead"

# --- paused with F9: the keys step and seek, and the last line says where ------
# The retrace the last line names, once it names `want` (any, when empty).
paused_at() { tmux_ capture-pane -p -t show | tail -n 1 | sed -n 's/^ *Paused at [0-9:.]* (retrace \([0-9]*\)).*/\1/p'; }
wait_paused_at() { wait_for bash -c "[[ \$(tmux -S '$socket' capture-pane -p -t show | tail -n 1 | sed -n 's/^ *Paused at [0-9:.]* (retrace \\([0-9]*\\)).*/\\1/p') == $1 ]]"; }
# The retrace showing $2 seconds after retrace $1 starts (the start at the
# latest): 800 dots by 449 lines at 25.175 MHz.
seconds_on() { awk -v r="$1" -v s="$2" 'BEGIN { f = 800 * 449 / 25175000; t = r * f + s; print (t <= 0 ? 0 : int(t / f)) }'; }
rm -f "$work/status.txt" "$work/keys.txt"
tmux_ send-keys -t show "clear; '$drowsmere' --dir '$assets' --terminal --keys-out keys.txt; echo \$? >status.txt" Enter
if wait_for pane_flag alternate_on 1; then
    sleep 1
    tmux_ send-keys -t show F9
    wait_for bash -c "tmux -S '$socket' capture-pane -p -t show | tail -n 1 | grep -q '^ *Paused at .*F9 go on'" ||
        fail "F9 did not pause the show, or the last line does not say so"
    at=$(paused_at)
    if [[ -n $at ]] && ((at > 2)); then
        tmux_ send-keys -t show Left
        wait_paused_at $((at - 1)) || fail "Left did not go back one retrace from $at: $(paused_at)"
        tmux_ send-keys -t show Right
        wait_paused_at "$at" || fail "Right did not go on one retrace to $at: $(paused_at)"
        tmux_ send-keys -t show Home
        wait_paused_at 1 || fail "Home did not go to the first picture: $(paused_at)"
        tmux_ send-keys -t show NPage
        on=$(seconds_on 1 1)
        wait_paused_at "$on" || fail "Page Down did not go on a second to $on: $(paused_at)"
        tmux_ send-keys -t show F10
        wait_paused_at $((on + 1)) || fail "F10 did not step on one retrace: $(paused_at)"
        tmux_ send-keys -t show PPage
        back=$(seconds_on $((on + 1)) -1)
        wait_paused_at "$back" || fail "Page Up did not go back a second to $back: $(paused_at)"
    else
        fail "no retrace on the paused line: $(tmux_ capture-pane -p -t show | tail -n 1)"
    fi
    tmux_ send-keys -t show F9
    wait_for bash -c "! tmux -S '$socket' capture-pane -p -t show | grep -q 'Paused at'" || fail "F9 did not go on"
    tmux_ send-keys -t show x
fi
wait_for test -s "$work/status.txt" || fail "the paused and sought show did not end"
[[ $(cat "$work/status.txt") == 1 ]] || fail "exit status $(cat "$work/status.txt") after seeking, not 1"
# The keys the terminal kept never reached the PC: only the x did.
[[ $(grep -vc '^#\|^drowsmere-keys' "$work/keys.txt") == 2 && $(grep -c ' 2D ' "$work/keys.txt") == 2 ]] ||
    fail "the key log holds more than the x: $(cat "$work/keys.txt")"

# --- stopped from outside and by Ctrl+Z, then fg ------------------------------
# The show runs alone on its command line: the shell would go on with the rest
# of a line once the show is stopped. What follows is typed once it has ended.
for stop in outside ctrl-z; do
    rm -f "$work/status.txt" "$work/after.txt"
    tmux_ send-keys -t show "clear; '$drowsmere' --dir '$assets' --terminal" Enter
    if ! wait_for pane_flag alternate_on 1; then
        fail "$stop: the show did not start"
        continue
    fi
    shell=$(tmux_ display-message -p -t show "#{pane_pid}")
    show=$(ps -o pid= --ppid "$shell" | head -n 1 | tr -d ' ')
    if [[ $stop == outside ]]; then kill -TSTP "$show"; else tmux_ send-keys -t show C-z; fi
    wait_for bash -c "ps -o stat= -p '$show' | grep -q T" || fail "$stop: the show did not stop"
    wait_for pane_flag alternate_on 0 || fail "$stop: the alternate screen is still on while the show is stopped"
    pane_flag cursor_flag 1 || fail "$stop: the cursor is hidden while the show is stopped"
    wait_for bash -c "tmux -S '$socket' capture-pane -p -t show | grep -q Stopped" || fail "$stop: the shell did not take the terminal back"
    tmux_ send-keys -t show "fg" Enter
    wait_for pane_flag alternate_on 1 || fail "$stop: the terminal was not taken again after fg"
    wait_for pane_flag cursor_flag 0 || fail "$stop: the cursor is shown on the show's screen after fg"
    # One key, no Enter: key by key again, and the show ends its own way.
    sleep 0.5
    tmux_ send-keys -t show x
    wait_for bash -c "! kill -0 '$show' 2>/dev/null" || fail "$stop: the show did not take a key after fg"
    tmux_ send-keys -t show "echo \$? >status.txt; stty -a >after.txt" Enter
    wait_for test -s "$work/after.txt" || fail "$stop: the shell did not come back after the show"
    [[ $(cat "$work/status.txt" 2>/dev/null) == 1 ]] || fail "$stop: exit status $(cat "$work/status.txt" 2>/dev/null) after fg and a key, not 1"
    cmp -s "$work/before.txt" "$work/after.txt" || fail "$stop: the terminal settings changed: $(diff "$work/before.txt" "$work/after.txt")"
    pane_flag alternate_on 0 || fail "$stop: the alternate screen is still on at the end"
    pane_flag cursor_flag 1 || fail "$stop: the cursor is still hidden at the end"
    tmux_ capture-pane -p -t show | grep -q "Not bad for 7 hours work" || fail "$stop: the credits are not on the screen at the end"
done

[[ $failures -eq 0 ]] && echo "terminal test passed"
exit $((failures > 0))
