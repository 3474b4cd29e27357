#!/usr/bin/env bash
# A program waiting for a key sleeps in the system: no CPU time and no output
# while nothing happens. One that polls like the passes runs flat out but
# refreshes the terminal only about 30 times a second.
set -euo pipefail
export LANG=C.UTF-8
source "$(dirname "$0")/terminal_checks.sh"

seconds=2

# CPU ticks (user + system) and write calls of a process so far.
cpu_ticks() {
  awk '{print $14 + $15}' "/proc/$1/stat"
}
write_calls() {
  awk '/^syscw:/ {print $2}' "/proc/$1/io"
}

check_waiting_is_idle() {
  current_check="idle wait"
  tmux_session_start -- "$probe" keys
  tmux_session_wait_for "keys:"
  local pid ticks writes
  pid=$(tmux_session_pid)
  sleep 0.2
  ticks=$(cpu_ticks "$pid")
  writes=$(write_calls "$pid")
  sleep "$seconds"
  ticks=$(($(cpu_ticks "$pid") - ticks))
  writes=$(($(write_calls "$pid") - writes))
  echo "waiting: $ticks CPU ticks and $writes writes in $seconds s"
  ((ticks <= 2)) || fail "waiting used $ticks CPU ticks in $seconds s"
  ((writes == 0)) || fail "waiting wrote $writes times"
  [ "$(cut -d' ' -f3 "/proc/$pid/stat")" == S ] || fail "the waiting program is not asleep"
  tmux_session_keys C-d
  expect_status 0
  tmux_session_kill
}

check_polling_refreshes_are_throttled() {
  current_check="polling"
  tmux_session_start -- "$probe" poll
  tmux_session_wait_for "polls:"
  local pid writes polls
  pid=$(tmux_session_pid)
  sleep 0.2
  writes=$(write_calls "$pid")
  sleep "$seconds"
  writes=$(($(write_calls "$pid") - writes))
  polls=$(tmux_session_row 1)
  echo "polling: $writes refreshes in $seconds s (${polls})"
  # About 30 a second, and some at all: the counter keeps changing.
  ((writes >= 5 * seconds && writes <= 35 * seconds)) || fail "$writes refreshes in $seconds s"
  tmux_session_keys Escape
  expect_status 0
  tmux_session_kill
}

check_waiting_is_idle
check_polling_refreshes_are_throttled
echo "terminal idle checks passed"
