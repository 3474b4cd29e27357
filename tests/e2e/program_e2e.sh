#!/usr/bin/env bash
# The real program in a terminal: a whole conversion of the example listing,
# ESC at the prompt (the last screen left whole on 25 rows), a listing that does not exist, two conversions in one
# run, a disk that fills up during the passes (nothing left behind), and Ctrl-C at the type menu. Each run checks the screens
# a user stops at, the exit status and the files left behind.
set -euo pipefail
source "$(dirname "$0")/program_run.sh"

zorlx=$build_dir/zorlx

expect_row() {
  local row=$1 text=$2
  [[ "$(tmux_session_row "$row")" == *"$text"* ]] || fail "row $row does not show: $text"
}

expect_exit() {
  local expected=$1 status
  status=$(tmux_session_wait_exit 10) || fail "the program did not end"
  [ "$status" = "$expected" ] || fail "exit status $status, not $expected"
}

# A fresh directory holding the example listing and configuration.
fresh_directory() {
  local dir="$work/$1"
  mkdir -p "$dir"
  cp "$source_dir/examples/FILES.LST" "$source_dir/examples/ZORLX.CFG" "$dir/"
  echo "$dir"
}

# Start the program (or the given command) in a directory.
start_in() {
  local dir=$1
  shift
  (($#)) || set -- "$zorlx"
  tmux_session_start -d "$dir" -- "$@"
  trap cleanup EXIT # the session's own trap would leave the work directory behind
  tmux_session_wait_for "What is the complete path & filename?" || fail "no path prompt"
}

# Type a path, choose a type and read the report; the report stays on screen.
convert() {
  local path=$1 type=$2
  tmux_session_text "$path"
  tmux_session_wait_for "${path^^}_" || fail "the path is not echoed in capitals"
  tmux_session_keys Enter
  tmux_session_wait_for "Which type of File Listing do you have?" || fail "no type menu"
  tmux_session_text "$type"
  tmux_session_wait_for "Compilation complete!" 30 || fail "the conversion did not complete"
  tmux_session_text x
  tmux_session_wait_for "Compilation Report:" || fail "no report"
}

shut_down_after_esc() {
  tmux_session_keys Escape
  tmux_session_wait_for "ESC key was pressed!  Shutting down program." || fail "no shutdown screen"
  tmux_session_text x
  expect_exit 0
}

whole_conversion_of_the_example() {
  local dir
  dir=$(fresh_directory whole)
  start_in "$dir"
  expect_row 1 "Z O R V   F i l e   L i s t   C o n v e r t e r"
  expect_row 12 "Press 'ESC' to exit the program."
  convert files.lst 1
  expect_row 1 "Compilation Report:"
  expect_row 3 "The file FILES.BBS has been created."
  expect_row 4 "A total of 932 records were encountered."
  expect_row 5 "A total of 8 ZORV file areas were encountered."
  expect_row 7 "A total of 264 records were considered uploadable."
  tmux_session_text y
  tmux_session_wait_for "What is the complete path & filename? _" || fail "no second title screen"
  shut_down_after_esc

  [ -f "$dir/FILES.BBS" ] || fail "no converted listing"
  [ ! -e "$dir/FILES.TMP" ] || fail "the intermediate file was left"
  cmp -s "$dir/FILES.LST" "$source_dir/examples/FILES.LST" || fail "the listing changed"
  [ "$(wc -l <"$dir/FILES.BBS")" = 264 ] || fail "the converted listing does not have 264 lines"
  local rule
  rule=$(printf '\xcd%.0s' {1..80})
  [ "$(sed -n 1p "$dir/FILES.BBS")" = "$rule"$'\r' ] || fail "the converted listing does not start with a rule line"
  [ "$(sed -n 2p "$dir/FILES.BBS")" = $'  File Area  1 : Communications\r' ] || fail "the first area header differs"
  [ "$(sed -n 4p "$dir/FILES.BBS")" = $'DIAL70.LZH dialing directory manager\r' ] || fail "the first record differs"
  [ "$(tail -n 1 "$dir/FILES.BBS")" = $'NOTES.TXT \r' ] || fail "the last record differs"
  tmux_session_kill
}

esc_at_the_prompt() {
  local dir
  dir=$(fresh_directory esc)
  start_in "$dir"
  tmux_session_text abc
  tmux_session_wait_for "ABC_" || fail "no echo"
  tmux_session_keys Escape
  tmux_session_wait_for "ESC key was pressed!" || fail "no shutdown screen"
  expect_row 1 "                 ESC key was pressed!  Shutting down program."
  expect_row 9 "ZORV File List Converter"
  tmux_session_text x
  expect_exit 0
  # On exactly 25 rows the last screen stays whole, the prompt right below
  # the box.
  expect_row 1 "                 ESC key was pressed!  Shutting down program."
  expect_row 15 "╚"
  [ "$(tmux_session_row 16)" = "$TMUX_SESSION_PROMPT" ] || fail "the prompt is not on row 16"
  [ "$(ls "$dir" | sort | tr '\n' ' ')" = "FILES.LST ZORLX.CFG " ] || fail "files were created"
  tmux_session_kill
}

missing_listing() {
  local dir
  dir=$(fresh_directory missing)
  start_in "$dir"
  tmux_session_text nothere.lst
  tmux_session_keys Enter
  tmux_session_wait_for "A 'File not Found' error has occured." || fail "no error report"
  expect_row 2 "Error code: 53"
  tmux_session_text x
  tmux_session_wait_for "Program ended in error!" || fail "no shutdown screen after the report"
  tmux_session_text x
  expect_exit 1
  [ ! -e "$dir/NOTHERE.TMP" ] || fail "an intermediate file was created"
  tmux_session_kill
}

two_cycles_in_one_run() {
  local dir
  dir=$(fresh_directory twice)
  cp "$dir/FILES.LST" "$dir/AGAIN.LST"
  start_in "$dir"
  convert files.lst 1
  tmux_session_text y
  tmux_session_wait_for "What is the complete path & filename? _" || fail "no second title screen"
  expect_row 1 "Z O R V   F i l e   L i s t   C o n v e r t e r"
  convert again.lst 3
  expect_row 3 "The file AGAIN.BBS has been created."
  expect_row 4 "A total of 932 records were encountered."
  tmux_session_text y
  tmux_session_wait_for "What is the complete path & filename? _" || fail "no third title screen"
  shut_down_after_esc
  [ "$(sed -n 4p "$dir/AGAIN.BBS")" = $'DIAL70.LZH 802514  12-23-94  dialing directory manager\r' ] ||
    fail "type 3 does not keep the size and date"
  [ ! -e "$dir/AGAIN.TMP" ] || fail "the intermediate file was left"
  tmux_session_kill
}

full_disk_during_the_passes() {
  local dir
  dir=$(fresh_directory full)
  start_in "$dir" bash -c 'ulimit -f 4 && exec "$0"' "$zorlx"
  tmux_session_text files.lst
  tmux_session_keys Enter
  tmux_session_wait_for "Which type of File Listing do you have?" || fail "no type menu"
  tmux_session_text 1
  tmux_session_wait_for "nothing can be saved because the disk is FULL" || fail "no disk-full report"
  expect_row 3 "Error code: 61"
  tmux_session_text x
  tmux_session_wait_for "Program ended in error!" || fail "no shutdown screen after the report"
  tmux_session_text x
  expect_exit 1
  [ "$(ls -A "$dir" | sort | tr '\n' ' ')" = "FILES.LST ZORLX.CFG " ] || fail "files were left: $(ls -A "$dir")"
  cmp -s "$dir/FILES.LST" "$source_dir/examples/FILES.LST" || fail "the listing changed"
  tmux_session_kill
}

# Ctrl-C at the type menu, with the intermediate file open: it is removed,
# and the program dies of SIGINT itself, so that a calling script stops.
ctrl_c_at_the_type_menu() {
  local dir
  dir=$(fresh_directory interrupted)
  start_in "$dir" perl "$here/how_it_ends.pl" "$work/ended" "$zorlx"
  tmux_session_text files.lst
  tmux_session_keys Enter
  tmux_session_wait_for "Which type of File Listing do you have?" || fail "no type menu"
  [ -e "$dir/FILES.TMP" ] || fail "no intermediate file at the type menu"
  tmux_session_keys C-c
  expect_exit 130
  [ "$(cat "$work/ended")" = "signal $(kill -l INT)" ] || fail "after Ctrl-C the program ended by: $(cat "$work/ended")"
  [ "$(ls -A "$dir" | sort | tr '\n' ' ')" = "FILES.LST ZORLX.CFG " ] || fail "files were left: $(ls -A "$dir")"
  tmux_session_kill
}

[ -x "$zorlx" ] || fail "no program at $zorlx"
whole_conversion_of_the_example
esc_at_the_prompt
missing_listing
two_cycles_in_one_run
full_disk_during_the_passes
ctrl_c_at_the_type_menu
echo "program e2e: all runs passed"
