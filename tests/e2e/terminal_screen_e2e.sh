#!/usr/bin/env bash
# What a person sees of the console screen in a terminal, under each
# terminal description: every byte's glyph, every colour pair, blink, rows
# written to their last column, control bytes in a listing line, and the
# screen left in place with the prompt below it after the program ends.
set -euo pipefail
export LANG=C.UTF-8
source "$(dirname "$0")/terminal_checks.sh"

glyph_rows=(
  " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
  ' !"#$%&'"'"'()*+,-./0123456789:;<=>?'
  '@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_'
  '`abcdefghijklmnopqrstuvwxyz{|}~⌂'
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ'
  'áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐'
  '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀'
  "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■"$'\u00a0'
)

# The terminal's number for each palette colour 0-7.
ansi=(0 4 2 6 1 5 3 7)

# "foreground background bold blink" as a terminal with $colours colours
# shows a palette foreground, background and blink.
expected_pen() {
  local foreground=$1 background=$2 blink=$3 colours=$4
  local dark=${ansi[foreground % 8]} bright=$((foreground >= 8))
  if ((colours >= 16)); then
    echo "$((dark + 8 * bright)) ${ansi[background]} 0 $blink"
  else
    echo "$dark ${ansi[background]} $bright $blink"
  fi
}

# The pen of the cell at row, column.
pen_at() {
  pane_cells "$1" | sed -n "$2p" | cut -d' ' -f2-5
}

check_glyphs_and_colours() {
  local term=$1 colours=$2
  current_check="glyphs under $term"
  tmux_session_start -y 26 -t "$term" -- "$probe" glyphs
  tmux_session_wait_for "BLINK"
  local row
  for row in 1 2 3 4 5 6 7 8; do
    expect_row "$row" "${glyph_rows[row - 1]}"
  done
  local background foreground cells
  for background in 0 1 2 3 4 5 6 7; do
    row=$((10 + background))
    expect_row "$row" "0123456789ABCDEF"
    mapfile -t cells < <(pane_cells "$row" | cut -d' ' -f2-5)
    for foreground in {0..15}; do
      local expected
      expected=$(expected_pen "$foreground" "$background" 0 "$colours")
      [ "${cells[foreground]}" == "$expected" ] ||
        fail "foreground $foreground on background $background shows as [${cells[foreground]}], expected [$expected]"
    done
  done
  expect_row 19 "BLINK STEADY RED"
  [ "$(pen_at 19 1)" == "$(expected_pen 15 0 1 "$colours")" ] || fail "BLINK does not blink white: $(pen_at 19 1)"
  [ "$(pen_at 19 7)" == "$(expected_pen 15 0 0 "$colours")" ] || fail "STEADY is not steady white: $(pen_at 19 7)"
  [ "$(pen_at 19 14)" == "$(expected_pen 14 4 1 "$colours")" ] || fail "RED is not blinking yellow on red: $(pen_at 19 14)"
  [ "$(pane_format '#{alternate_on}')" == 0 ] || fail "the alternate screen is in use"
  [ "$(pane_format '#{cursor_x},#{cursor_y}')" == "0,20" ] || fail "cursor not at row 21, column 1"
  tmux_session_keys x
  expect_status 0
  # The screen stays, and the prompt comes right below its last row that
  # shows anything.
  expect_row 1 "${glyph_rows[0]}"
  expect_row 19 "BLINK STEADY RED"
  expect_row 20 "$TMUX_SESSION_PROMPT"
  tmux_session_kill
}

# On a terminal of exactly 25 rows the bottom-right cell is the terminal's
# own last cell: writing it must not scroll.
check_wrapping() {
  local rows=$1
  current_check="wrapping on $rows rows"
  tmux_session_start -y "$rows" -- "$probe" wrap
  tmux_session_wait_for "second row"
  local digits="" column
  for column in {1..80}; do digits+=$((column % 10)); done
  expect_row 1 "$(printf 'a%.0s' {1..80})"
  expect_row 2 "second row"
  expect_row 3 ""
  expect_row 24 ""
  expect_row 25 "$digits"
  # The deferred-wrap position shows the cursor on the last column.
  [ "$(pane_format '#{cursor_x},#{cursor_y}')" == "79,24" ] || fail "cursor at $(pane_format '#{cursor_x},#{cursor_y}')"
  tmux_session_keys x
  expect_status 0
  # The prompt goes below row 25, which shows something; on 25 rows that
  # takes one row off the top.
  expect_row $((rows == 25 ? 24 : 25)) "$digits"
  expect_row $((rows == 25 ? 25 : 26)) "$TMUX_SESSION_PROMPT"
  tmux_session_kill
}

check_control_bytes() {
  current_check="control bytes"
  tmux_session_start -y 26 -- "$probe" control
  local title
  title=$(pane_format '#{pane_title}')
  tmux_session_wait_for "end"
  expect_row 1 "top row stays"
  expect_row 5 "←[2J←]2;retitled←\\←[31mred←[H←c¢1m←[?1049h end"
  [ "$(pane_format '#{pane_title}')" == "$title" ] || fail "the window title changed"
  [ "$(pane_format '#{alternate_on}')" == 0 ] || fail "the alternate screen was switched on"
  local cell
  while IFS= read -r cell; do
    [ "${cell:2}" == "7 0 0 0 0" ] || fail "a control sequence changed the colours: $cell"
  done < <(pane_cells 5)
  tmux_session_keys x
  expect_status 0
  tmux_session_kill
}

# Another program may have left the terminal in non-blocking mode. While the
# terminal reads nothing (the tmux server stopped) the output piles up; once
# it reads again, the whole screen arrives.
check_output_to_a_terminal_left_non_blocking() {
  current_check="non-blocking terminal"
  tmux_session_start -y 26 -- perl -MFcntl -e \
    'fcntl(STDOUT, F_SETFL, fcntl(STDOUT, F_GETFL, 0) | O_NONBLOCK) or die; exec @ARGV' "$probe" glyphs
  tmux_session_wait_for "BLINK"
  local server pid redraw
  server=$(pane_format '#{pid}')
  pid=$(tmux_session_pid)
  kill -STOP "$server"
  # Each resize signal draws the whole screen again: far more than the
  # terminal buffers.
  for redraw in {1..60}; do
    kill -WINCH "$pid" || break # the server must be continued whatever happens
    sleep 0.01
  done
  kill -CONT "$server"
  local deadline=$((SECONDS + 10)) row
  until [ "$(tmux_session_row 19)" == "BLINK STEADY RED" ] || ((SECONDS >= deadline)); do
    sleep 0.05
  done
  for row in 1 2 3 4 5 6 7 8; do
    expect_row "$row" "${glyph_rows[row - 1]}"
  done
  expect_row 19 "BLINK STEADY RED"
  tmux_session_keys x
  expect_status 0
  tmux_session_kill
}

for term in "${terminal_types[@]}"; do
  colours=$(infocmp -1 "$term" | sed -n 's/^\tcolors#\([0-9x]*\),$/\1/p')
  check_glyphs_and_colours "$term" "$((colours))"
done
check_wrapping 25
check_wrapping 26
check_control_bytes
check_output_to_a_terminal_left_non_blocking
echo "terminal screen checks passed"
