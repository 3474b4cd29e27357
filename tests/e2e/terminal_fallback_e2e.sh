#!/usr/bin/env bash
# In a locale that is not UTF-8 the screen goes out without a byte of
# Unicode: lines and blocks from the terminal's line-drawing set, every other
# glyph as an ASCII look-alike; typed non-ASCII characters are ignored.
set -euo pipefail
export LANG=C.UTF-8
source "$(dirname "$0")/terminal_checks.sh"

# The glyph and line-drawing flag of the cell at row, column.
cell_at() {
  pane_cells "$1" | sed -n "$2p" | awk '{print $1, $6}'
}

check_fallback_screen() {
  local term=$1
  current_check="fallback under $term"
  tmux_session_start -y 26 -t "$term" -- env LANG=C "$probe" glyphs
  tmux_session_wait_for "BLINK"
  local non_ascii
  non_ascii=$(tmux_session_capture | LC_ALL=C tr -d '\000-\177' | wc -c)
  [ "$non_ascii" == 0 ] || fail "$non_ascii bytes of non-ASCII output"
  expect_row 2 ' !"#$%&'"'"'()*+,-./0123456789:;<=>?'
  expect_row 5 'CueaaaaceeeiiiAAEaAooouuyOUc}YPf'
  # Single and double lines, corners and crossings come from the line-drawing set.
  local column expected
  for column in 5 14 10 26 27; do # ─ ═ ╔ ┘ ┌
    expected=$(cut -c"$column" <<<"mvwtqnttmlvwtqnvvwwmmllnnjl0")
    [ "$(cell_at 7 "$column")" == "$expected 1" ] || fail "row 7, column $column: $(cell_at 7 "$column")"
  done
  [ "$(cell_at 6 20)" == "x 1" ] || fail "│ is not a line: $(cell_at 6 20)"
  [ "$(cell_at 5 2)" == "u 0" ] || fail "ü is not a plain u: $(cell_at 5 2)"
  [ "$(cell_at 8 28)" == "v 0" ] || fail "√ is not a plain v: $(cell_at 8 28)"
  [ "$(cell_at 1 2)" == "o 0" ] || fail "☺ is not a plain o: $(cell_at 1 2)"
  tmux_session_keys x
  expect_status 0
  tmux_session_kill
}

check_typed_characters_are_ignored() {
  current_check="keys without UTF-8"
  tmux_session_start -- env LANG=C "$probe" keys
  tmux_session_wait_for "keys:"
  tmux_session_text "éa"
  tmux_session_keys F1
  tmux_session_wait_for "97 0,59"
  expect_row 3 "97 0,59"
  tmux_session_keys C-d
  expect_status 0
  tmux_session_kill
}

for term in "${terminal_types[@]}"; do
  check_fallback_screen "$term"
done
check_typed_characters_are_ignored
echo "terminal fallback checks passed"
