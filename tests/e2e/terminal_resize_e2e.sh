#!/usr/bin/env bash
# A terminal smaller than 80x25. tmux ignores the standard resize request, so
# there the program is refused quickly, in a few lines that say how to get
# the size, the prompt right below them; the probe, which shares the
# program's terminal, refuses the same way and creates nothing. Then
# resizing_terminal.py runs the real program in a pseudo-terminal that
# answers the request and in one that ignores it.
set -euo pipefail
source "$(dirname "$0")/terminal_checks.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/terminal-resize.XXXXXX")
cleanup() {
  tmux_session_kill
  rm -rf "$work"
}
trap cleanup EXIT

# The pane with its wrapped lines joined, without the blanks at their ends.
joined_capture() {
  tmux_session__tmux capture-pane -p -J -t e2e | sed 's/ *$//'
}

# columns rows, and the size the refusal tells how to get.
sizes=("80 24 25 80" "79 30 30 80" "100 24 25 100")
for size in "${sizes[@]}"; do
  read -r columns rows wanted_rows wanted_columns <<<"$size"
  current_check="${columns}x$rows in tmux"
  started=$SECONDS
  tmux_session_start -x "$columns" -y "$rows" -- "$probe" wait "$work/x"
  expect_status 1
  ((SECONDS - started <= 3)) || fail "the refusal took $((SECONDS - started)) s"
  expected="zorlx: the terminal has $columns columns and $rows rows; 80 by 25 are needed: make it larger, for instance with 'resize -s $wanted_rows $wanted_columns' (from xterm's tools) or in the terminal's settings"
  [ "$(joined_capture | sed -n 1p)" == "$expected" ] || fail "the refusal: $(joined_capture | sed -n 1p)"
  [ "$(joined_capture | sed -n 2p)" == "$TMUX_SESSION_PROMPT" ] || fail "no prompt right below the refusal"
  tmux_session_kill
  [ ! -e "$work/x" ] || fail "a refused run created its file"
done

current_check="pseudo-terminals"
python3 "$here/resizing_terminal.py" "${ZORLX_BIN_DIR:-$source_dir/build}/zorlx" || fail "resizing_terminal.py found faults"
echo "terminal resize checks passed"
