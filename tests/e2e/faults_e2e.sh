#!/usr/bin/env bash
# The real program against faults through the real file system and a
# pseudo-terminal: signals and ESC in every pass, full disks, links and FIFOs
# at the companion names, other programs' locks and two runs on one listing
# (see fault_runs.py). No case may make the program wait: the whole family
# runs under a time limit.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source_dir=${ZORLX_SOURCE_DIR:-$(cd "$here/../.." && pwd)}
zorlx=${ZORLX_BIN_DIR:-$source_dir/build}/zorlx
[ -x "$zorlx" ] || { echo "no program at $zorlx" >&2; exit 1; }
exec timeout --kill-after=5 150 python3 "$here/fault_runs.py" "$zorlx"
