#!/usr/bin/env bash
# How the program takes and gives back its terminal: refusal of a terminal
# it cannot use (one too small: terminal_resize_e2e.sh), the normal end,
# Ctrl-C, SIGTERM, SIGHUP, the other signals that end a program, a crash and a fault no failure code covers during a
# wait (files closed, terminal modes restored, screen left in place, the
# prompt below it), Ctrl-Z with a redraw on resume, and resizing.
set -euo pipefail
export LANG=C.UTF-8
source "$(dirname "$0")/terminal_checks.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/terminal-exit.XXXXXX")
cleanup() {
  tmux_session_kill
  rm -rf "$work"
}
trap cleanup EXIT

# Run the probe's wait (or another mode that waits with OUT.TXT open) in a
# shell that notes the terminal modes before and after it, and hands on its
# exit status; how it ended goes to ended, standard error to err.
start_wait() {
  local mode=${1:-wait}
  rm -f "$work/before" "$work/after" "$work/OUT.TXT" "$work/err" "$work/ended"
  tmux_session_start -y 30 -d "$work" -- bash -c \
    'ulimit -c 0; stty -g >before; "$0" ended "$1" "$2" OUT.TXT 2>err; status=$?; stty -g >after; exit $status' \
    "$here/how_it_ends.pl" "$probe" "$mode"
  tmux_session_wait_for "waiting"
}

children_of() {
  tr -d ' ' <"/proc/$1/task/$1/children"
}

probe_pid() {
  children_of "$(children_of "$(tmux_session_pid)")"
}

# The probe died of the signal itself, as a program without a handler does,
# so that a calling script stops.
expect_ended_by() {
  [ "$(cat "$work/ended")" == "signal $(kill -l "$1")" ] || fail "the probe's end: $(cat "$work/ended"), not signal $1"
}

expect_modes_restored() {
  [ -s "$work/after" ] || fail "the terminal modes were not read after the program"
  [ "$(cat "$work/before")" == "$(cat "$work/after")" ] || fail "the terminal modes were not restored"
}

expect_file_closed() {
  [ "$(cat "$work/OUT.TXT")" == $'written before the wait\r' ] || fail "the open file lost its line: $(od -c "$work/OUT.TXT")"
}

check_refusals() {
  current_check="refusals"
  local status=0
  "$probe" wait "$work/x" </dev/null 2>"$work/err" || status=$?
  [ "$status" == 1 ] || fail "input not a terminal: status $status"
  [ "$(cat "$work/err")" == "zorlx: standard input and output must be a terminal" ] || fail "message: $(cat "$work/err")"

  tmux_session_start -d "$work" -- bash -c '"$0" wait x >/dev/null' "$probe"
  expect_status 1
  expect_row 1 "zorlx: standard input and output must be a terminal"
  tmux_session_kill

  tmux_session_start -- env TERM=no-such-terminal "$probe" wait "$work/x"
  expect_status 1
  expect_row 1 'zorlx: the terminal type "no-such-terminal" is not known to terminfo'
  tmux_session_kill
  [ ! -e "$work/x" ] || fail "a refused run created its file"
}

check_normal_end() {
  current_check="normal end"
  start_wait
  tmux_session_keys Enter
  expect_status 0
  expect_modes_restored
  expect_file_closed
  expect_row 1 "waiting"
  expect_row 2 "$TMUX_SESSION_PROMPT"
  tmux_session_kill
}

check_signal_end() {
  local signal=$1 status=$2
  current_check="end by $signal"
  start_wait
  if [ "$signal" == "C-c" ]; then
    tmux_session_keys C-c
  else
    kill "-$signal" "$(probe_pid)"
  fi
  expect_status "$status"
  expect_ended_by "${signal/C-c/INT}"
  expect_modes_restored
  expect_row 1 "waiting"
  # A shell may report a crash first; the prompt comes after that.
  if [ "$signal" == SEGV ]; then
    tmux_session_capture | sed -n '2,$p' | grep -qF "$TMUX_SESSION_PROMPT" || fail "no prompt below the screen"
  else
    expect_row 2 "$TMUX_SESSION_PROMPT"
  fi
  [ "$(pane_format '#{alternate_on}')" == 0 ] || fail "left on the alternate screen"
}

# A fault no failure code covers (an exception such as running out of memory)
# leaves the way a signal does, and says why in one line.
check_abandon() {
  current_check="abandon"
  start_wait abandon
  tmux_session_keys Enter
  expect_status 1
  expect_modes_restored
  expect_file_closed
  [ "$(cat "$work/err")" == "zorlx: out of memory" ] || fail "standard error: $(cat "$work/err")"
  tmux_session_kill
}

check_suspend_and_resume() {
  current_check="Ctrl-Z"
  rm -f "$work/before" "$work/after" "$work/stopped" "$work/resume"
  # A shell with job control, as a user has: it runs the probe as a job of
  # its own, notes the modes while the job is stopped, scribbles on the
  # screen and brings the job back when told to.
  tmux_session_start -y 30 -d "$work" -- bash -c '
    set -m; stty -g >before; "$0" wait OUT.TXT; status=$?
    if ((status == 148)); then
      stty -g >stopped; echo "scribbled while stopped"
      until [ -e resume ]; do sleep 0.05; done
      fg >/dev/null; status=$?
    fi
    stty -g >after; exit $status' "$probe"
  tmux_session_wait_for "waiting"
  local pid tty held
  pid=$(children_of "$(tmux_session_pid)") # the job shell runs the probe itself
  tty=$(pane_format '#{pane_tty}')
  held=$(stty -F "$tty" -g)
  tmux_session_keys C-z
  tmux_session_wait_for "scribbled" || fail "Ctrl-Z did not stop the program"
  [ "$(cut -d' ' -f3 "/proc/$pid/stat")" == T ] || fail "the program is not stopped"
  [ "$(cat "$work/stopped")" == "$(cat "$work/before")" ] || fail "the terminal was not restored while stopped"
  touch "$work/resume"
  local deadline=$((SECONDS + 10))
  while tmux_session_capture | grep -q scribbled; do
    ((SECONDS < deadline)) || fail "the screen was not redrawn on resume"
    sleep 0.05
  done
  expect_row 1 "waiting"
  [ "$(stty -F "$tty" -g)" == "$held" ] || fail "the keyboard is not raw again after resume"
  tmux_session_keys Enter
  expect_status 0
  expect_modes_restored
  tmux_session_kill
}

# Wait until each given row (pairs of number and text) shows its text.
wait_for_rows() {
  local deadline=$((SECONDS + 10)) row
  while :; do
    local shown=1
    for ((row = 1; row < $#; row += 2)); do
      [ "$(tmux_session_row "${!row}")" == "${@:row + 1:1}" ] || { shown=0; break; }
    done
    ((shown)) && return 0
    ((SECONDS < deadline)) || break
    sleep 0.05
  done
  for ((row = 1; row < $#; row += 2)); do
    expect_row "${!row}" "${@:row + 1:1}"
  done
}

check_resizing() {
  current_check="resizing"
  tmux_session_start -y 26 -- "$probe" wrap
  tmux_session_wait_for "second row"
  local a80 digits="" column
  a80=$(printf 'a%.0s' {1..80})
  for column in {1..80}; do digits+=$((column % 10)); done
  # Until the program has drawn again, the pane shows what tmux made of the
  # old screen at the new size.
  tmux_session_resize 60 20
  wait_for_rows 1 "${a80:0:60}" 2 "second row" 20 ""
  tmux_session_resize 100 30
  wait_for_rows 1 "$a80" 2 "second row" 25 "$digits" 26 ""
  tmux_session_keys x
  expect_status 0
  tmux_session_kill
}

check_refusals
check_normal_end
check_signal_end C-c 130
expect_file_closed
tmux_session_kill
check_signal_end TERM 143
expect_file_closed
tmux_session_kill
check_signal_end HUP 129
expect_file_closed
tmux_session_kill
# Every other signal that ends a program takes the same way out, the files
# written out first.
for signal in QUIT USR1 ALRM RTMIN; do
  check_signal_end "$signal" $((128 + $(kill -l "$signal")))
  expect_file_closed
  tmux_session_kill
done
check_signal_end SEGV 139
tmux_session_kill
check_abandon
check_suspend_and_resume
check_resizing
echo "terminal exit checks passed"
