#!/usr/bin/env bash
# Keys typed at the terminal reach the keyboard queue with the codes of the
# text-mode keyboard, under each terminal description, both at a wait and
# while the program polls like the passes.
set -euo pipefail
export LANG=C.UTF-8
source "$(dirname "$0")/terminal_checks.sh"

# tmux key names, each with the codes the queue gives for it.
keys=(F1 F5 F10 F11 F12 Up Down Left Right Home End PPage NPage IC DC M-x M-a M-1 Escape C-h BSpace Enter Tab C-a C-Up S-F1)
codes=(0,59 0,63 0,68 0,133 0,134 0,72 0,80 0,75 0,77 0,71 0,79 0,73 0,81 0,82 0,83 0,45 0,30 0,120 27 8 127 13 9 1 0,141 0,84)

# The codes the probe has shown so far, rows 3 on joined.
shown_codes() {
  tmux_session_capture | sed -n '3,$p' | tr '\n' ' ' | tr -s ' ' | sed 's/^ //; s/ $//'
}

wait_for_codes() {
  local expected=$1 deadline=$((SECONDS + 10))
  until [ "$(shown_codes)" == "$expected" ]; do
    ((SECONDS < deadline)) || fail "keys gave [$(shown_codes)], expected [$expected]"
    sleep 0.05
  done
}

check_keys_at_a_wait() {
  local term=$1
  current_check="keys under $term"
  tmux_session_start -t "$term" -- "$probe" keys
  tmux_session_wait_for "keys:"
  local expected="" i
  for i in "${!keys[@]}"; do
    tmux_session_keys "${keys[i]}"
    expected+="${expected:+ }${codes[i]}"
    # Each key on its own, as typed: an Escape must not run into the next.
    wait_for_codes "$expected"
  done
  tmux_session_text "é€ü"
  expected+=" 130 129"
  wait_for_codes "$expected"
  tmux_session_keys C-d
  expect_status 0
  tmux_session_kill
}

check_keys_while_polling() {
  current_check="keys while polling"
  tmux_session_start -- "$probe" poll
  tmux_session_wait_for "polls:"
  tmux_session_keys M-x
  wait_for_codes "0,45"
  tmux_session_keys F1 a
  wait_for_codes "0,45 0,59 97"
  tmux_session_keys Escape
  expect_status 0
  tmux_session_kill
}

for term in "${terminal_types[@]}"; do
  check_keys_at_a_wait "$term"
done
check_keys_while_polling
echo "terminal key checks passed"
