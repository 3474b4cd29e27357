#!/usr/bin/env bash
# scripts/run from a folder without ZORLX.CFG, as a fresh clone's first
# command: it starts the program in a scratch copy of the examples and, once
# the program has ended (by ESC or by Ctrl-C), says again where that copy is
# and which converted listing it wrote there.
set -euo pipefail
source "$(dirname "$0")/program_run.sh"

mkdir "$work/empty"

start_run_script() {
  tmux_session_start -d "$work/empty" -- env TMPDIR="$work" ZORLX_BUILD_DIR="$build_dir" "$source_dir/scripts/run"
  trap cleanup EXIT # the session's own trap would leave the work directory behind
  tmux_session_wait_for "What is the complete path & filename?" 60 || fail "no path prompt"
}

# The pane with its wrapped lines joined (the paths run past 80 columns),
# without the blanks that -J keeps at their ends.
joined_capture() {
  tmux_session__tmux capture-pane -p -J -t e2e | sed "s/ *$//"
}

# The status, and what the script says at the end, @SCRATCH@ standing for
# the scratch copy it named.
expect_end() {
  local status=$1 said=$2 scratch
  [ "$(tmux_session_wait_exit 10)" = "$status" ] || fail "scripts/run did not end with status $status"
  scratch=$(joined_capture | sed -n 's/^zorlx: the scratch copy of the examples is \(.*\)$/\1/p')
  [ -n "$scratch" ] && [ -f "$scratch/FILES.LST" ] || fail "the scratch copy is not named after the end"
  joined_capture | grep -qxF "zorlx: ${said//@SCRATCH@/$scratch}" || fail "scripts/run did not say: $said"
}

# A conversion, then ESC.
start_run_script
tmux_session_text files.lst
tmux_session_keys Enter
tmux_session_wait_for "Which type of File Listing do you have?" || fail "no type menu"
tmux_session_text 1
tmux_session_wait_for "Compilation complete!" 30 || fail "files.lst did not convert"
tmux_session_text x
tmux_session_wait_for "Compilation Report:" || fail "no report"
tmux_session_text x
tmux_session_wait_for "What is the complete path & filename? _" || fail "no path prompt after the report"
tmux_session_keys Escape
tmux_session_wait_for "ESC key was pressed!" || fail "no shutdown screen"
tmux_session_text x
expect_end 0 'converted listing written there: @SCRATCH@/FILES.BBS'
tmux_session_kill

# Ctrl-C at the prompt: nothing converted, and the script still says where.
start_run_script
tmux_session_keys C-c
expect_end 130 'no converted listing (.BBS) was written there'
echo "run script e2e: all checks passed"
