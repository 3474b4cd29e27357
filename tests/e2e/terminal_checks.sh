# Shared by the terminal_*_e2e.sh scripts: the probe program, the terminal
# types each script runs under, and checks that report the pane on failure.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/tmux_session.sh"

source_dir=${ZORLX_SOURCE_DIR:-$(cd "$here/../.." && pwd)}
probe=${ZORLX_BIN_DIR:-$source_dir/build}/tests/e2e/terminal_probe
[ -x "$probe" ] || { echo "no probe program at $probe" >&2; exit 1; }

# The terminal descriptions tried: tmux's own, screen's, xterm's and the Linux
# console's (8 colours), all inside tmux.
terminal_types=(tmux-256color screen-256color xterm-256color linux)

current_check=""

fail() {
  echo "FAIL${current_check:+ [$current_check]}: $*" >&2
  if [ -n "$TMUX_SESSION_DIR" ]; then
    tmux_session_capture >&2 || true
  fi
  exit 1
}

expect_row() {
  local row=$1 text=$2 shown
  shown=$(tmux_session_row "$row")
  [ "$shown" == "$text" ] || fail "row $row shows [$shown], expected [$text]"
}

expect_row_contains() {
  local row=$1 text=$2 shown
  shown=$(tmux_session_row "$row")
  [[ "$shown" == *"$text"* ]] || fail "row $row shows [$shown], expected it to hold [$text]"
}

# Row N of the capture with its colour and attribute escapes.
escaped_row() {
  tmux_session_capture_escapes | sed -n "$1p"
}

pane_format() {
  tmux_session__tmux display -p -t e2e "$1"
}

expect_status() {
  local expected=$1 status
  status=$(tmux_session_wait_exit) || fail "the program did not end"
  [ "$status" == "$expected" ] || fail "exit status $status, expected $expected"
}

# The cells of row N as the terminal shows them, one line per cell:
# "glyph foreground background bold blink linedrawing", worked out from the
# escapes of the capture (colours as numbers, "d" for the default). The
# escapes carry over from row to row, so every row up to N is read.
pane_cells() {
  local wanted=$1 number=0 line
  local fg=d bg=d bold=0 blink=0 acs=0
  local esc=$'\e' so=$'\x0e' si=$'\x0f'
  while IFS= read -r line; do
    number=$((number + 1))
    local i=0 c rest
    while ((i < ${#line})); do
      c=${line:i:1}
      if [ "$c" == "$esc" ]; then
        rest=${line:i}
        [[ "$rest" =~ ^$'\e'\[([0-9\;]*)m ]] || fail "unexpected escape in row $number: $(printf '%q' "${rest:0:12}")"
        i=$((i + ${#BASH_REMATCH[0]}))
        local -a list
        IFS=';' read -r -a list <<<"${BASH_REMATCH[1]:-0}"
        local k=0 p
        while ((k < ${#list[@]})); do
          p=${list[k]:-0}
          case $p in
            0) fg=d bg=d bold=0 blink=0 ;;
            1) bold=1 ;;
            5) blink=1 ;;
            22) bold=0 ;;
            25) blink=0 ;;
            3[0-7]) fg=$((p - 30)) ;;
            39) fg=d ;;
            4[0-7]) bg=$((p - 40)) ;;
            49) bg=d ;;
            9[0-7]) fg=$((p - 90 + 8)) ;;
            10[0-7]) bg=$((p - 100 + 8)) ;;
            38) fg=${list[k + 2]}; k=$((k + 2)) ;;
            48) bg=${list[k + 2]}; k=$((k + 2)) ;;
          esac
          k=$((k + 1))
        done
        continue
      fi
      i=$((i + 1))
      case $c in
        "$so") acs=1 ;;
        "$si") acs=0 ;;
        *) ((number == wanted)) && printf '%s %s %s %s %s %s\n' "$c" "$fg" "$bg" "$bold" "$blink" "$acs" ;;
      esac
    done
    ((number == wanted)) && return 0
  done < <(tmux_session_capture_escapes)
  return 0
}
