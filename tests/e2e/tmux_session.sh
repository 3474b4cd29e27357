# Drive a program inside a private tmux server, as a person at a terminal
# would see it. Source this file, then:
#
#   tmux_session_start [-x COLUMNS] [-y ROWS] [-t TERM] [-d DIR] -- COMMAND [ARGS...]
#       Start a server on a socket of its own (no user configuration, status
#       line off) with one pane of COLUMNS x ROWS (default 80 x 25) running
#       COMMAND under TERM (default tmux-256color) in DIR (default: the current
#       directory). LANG is C.UTF-8 (LC_ALL and LC_CTYPE unset); pass
#       `env LANG=C ...` to change it.
#       When COMMAND ends, its exit status is recorded, the line
#       "$TMUX_SESSION_PROMPT" (default "[prompt]") is printed where a shell
#       would print its prompt, and the pane stays open, showing what was left.
#   tmux_session_keys KEY...      send-keys with tmux key names (F1, Up, M-x, Escape, C-h, BSpace, Enter)
#   tmux_session_text TEXT        send TEXT literally (UTF-8 allowed)
#   tmux_session_capture          the visible pane as plain text, one line per row
#   tmux_session_capture_escapes  the same with colour and attribute escapes (capture-pane -e)
#   tmux_session_row N            row N (from 1) of the plain capture
#   tmux_session_wait_for TEXT [SECONDS]   wait until TEXT is on the pane (default 10 s);
#                                          on timeout print the pane to stderr and fail
#   tmux_session_wait_exit [SECONDS]       wait until COMMAND ends; print its exit status
#   tmux_session_pid              the process id of COMMAND while it runs
#   tmux_session_resize COLUMNS ROWS       resize the pane
#   tmux_session_kill             stop the server and remove its files (done on shell exit
#                                 unless the caller set an EXIT trap of its own, which must call it)
#
# Only one session per shell: the state lives in TMUX_SESSION_DIR.

TMUX_SESSION_DIR=
TMUX_SESSION_PROMPT=${TMUX_SESSION_PROMPT:-[prompt]}

tmux_session__tmux() {
  tmux -S "$TMUX_SESSION_DIR/socket" "$@"
}

tmux_session_start() {
  local columns=80 rows=25 term=tmux-256color dir=$PWD
  while (($#)); do
    case $1 in
      -x) columns=$2; shift 2 ;;
      -y) rows=$2; shift 2 ;;
      -t) term=$2; shift 2 ;;
      -d) dir=$2; shift 2 ;;
      --) shift; break ;;
      *) break ;;
    esac
  done
  TMUX_SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tmux-session.XXXXXX")
  # Clean up on exit unless the caller has its own exit trap (which then
  # must call tmux_session_kill).
  [ -n "$(trap -p EXIT)" ] || trap tmux_session_kill EXIT
  cat >"$TMUX_SESSION_DIR/tmux.conf" <<EOF
set -g status off
set -g default-terminal "$term"
set -g history-limit 2000
EOF
  # The wrapper records the command's pid and exit status and keeps the pane
  # open afterwards without writing anything over what the command left.
  cat >"$TMUX_SESSION_DIR/run" <<'EOF'
state=$1; shift
unset LC_ALL LC_CTYPE
bash -c 'echo $$ >"$0/pid"; exec "$@"' "$state" "$@"
echo $? >"$state/status.tmp" && mv "$state/status.tmp" "$state/status"
printf '%s' "$TMUX_SESSION_PROMPT"
exec sleep 100000
EOF
  local quoted
  printf -v quoted '%q ' bash "$TMUX_SESSION_DIR/run" "$TMUX_SESSION_DIR" "$@"
  LANG=C.UTF-8 TMUX_SESSION_PROMPT=$TMUX_SESSION_PROMPT \
    tmux -f "$TMUX_SESSION_DIR/tmux.conf" -S "$TMUX_SESSION_DIR/socket" \
    new-session -d -x "$columns" -y "$rows" -s e2e -c "$dir" -e LANG=C.UTF-8 "$quoted"
}

tmux_session_keys() {
  tmux_session__tmux send-keys -t e2e "$@"
}

tmux_session_text() {
  tmux_session__tmux send-keys -t e2e -l "$1"
}

tmux_session_capture() {
  tmux_session__tmux capture-pane -p -t e2e
}

tmux_session_capture_escapes() {
  tmux_session__tmux capture-pane -p -e -t e2e
}

tmux_session_row() {
  tmux_session_capture | sed -n "$1p"
}

# Wait up to the given seconds until the command succeeds; on timeout say
# what was awaited, show the pane and fail.
tmux_session_wait_until() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    if ((SECONDS >= deadline)); then
      echo "timed out waiting for: $what" >&2
      tmux_session_capture >&2
      return 1
    fi
    sleep 0.05
  done
}

tmux_session_shows() {
  tmux_session_capture | grep -qF -- "$1"
}

tmux_session_wait_for() {
  tmux_session_wait_until "${2:-10}" "$1" tmux_session_shows "$1"
}

tmux_session_wait_exit() {
  tmux_session_wait_until "${1:-10}" "the program to end" test -f "$TMUX_SESSION_DIR/status" || return 1
  cat "$TMUX_SESSION_DIR/status"
}

tmux_session_pid() {
  local deadline=$((SECONDS + 10))
  until [ -s "$TMUX_SESSION_DIR/pid" ]; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
  cat "$TMUX_SESSION_DIR/pid"
}

tmux_session_resize() {
  tmux_session__tmux resize-window -t e2e -x "$1" -y "$2"
}

tmux_session_kill() {
  [ -n "$TMUX_SESSION_DIR" ] || return 0
  tmux_session__tmux kill-server 2>/dev/null || true
  rm -rf "$TMUX_SESSION_DIR"
  TMUX_SESSION_DIR=
}
