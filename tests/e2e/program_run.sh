# Shared by the e2e scripts that drive the program itself: where the source
# and the build are, a work directory removed on exit together with the tmux
# session, and a fail that shows the pane.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/tmux_session.sh"

source_dir=${ZORLX_SOURCE_DIR:-$(cd "$here/../.." && pwd)}
build_dir=${ZORLX_BIN_DIR:-$source_dir/build}
work=$(mktemp -d "${TMPDIR:-/tmp}/zorlx-e2e.XXXXXX")
cleanup() {
  tmux_session_kill
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -n "$TMUX_SESSION_DIR" ]; then
    tmux_session_capture >&2 || true
  fi
  exit 1
}
