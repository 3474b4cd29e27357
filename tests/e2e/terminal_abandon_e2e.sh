#!/usr/bin/env bash
# A fault that no failure code covers (an exception such as running out of
# memory) ends the program the way a signal does: the open file closed with
# its lines, the terminal modes restored, one line on standard error, exit
# status 1.
set -euo pipefail
export LANG=C.UTF-8
source "$(dirname "$0")/terminal_checks.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/terminal-abandon.XXXXXX")
cleanup() {
  tmux_session_kill
  rm -rf "$work"
}
trap cleanup EXIT

current_check="abandon"
tmux_session_start -y 30 -d "$work" -- bash -c \
  'stty -g >before; "$0" abandon OUT.TXT 2>err; status=$?; stty -g >after; exit $status' "$probe"
tmux_session_wait_for "waiting" || fail "the probe did not start"
tmux_session_keys Enter
expect_status 1
[ "$(cat "$work/before")" == "$(cat "$work/after")" ] || fail "the terminal modes were not restored"
[ "$(cat "$work/OUT.TXT")" == $'written before the wait\r' ] || fail "the open file lost its line"
[ "$(cat "$work/err")" == "zorlx: out of memory" ] || fail "standard error: $(cat "$work/err")"
echo "terminal abandon: passed"
