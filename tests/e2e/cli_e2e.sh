#!/usr/bin/env bash
# The real program on the command line, with no terminal: --help and
# --version, the exit statuses of convert and check, and the signals that end
# a program in the middle of a large listing, also in a shell loop; then in
# tmux, the progress line on a terminal.
set -euo pipefail
source "$(dirname "$0")/program_run.sh"

zorlx=$build_dir/zorlx

# Run zorlx with no terminal anywhere, its output into a pipe; leaves the
# status in $status and the output in $work/out and $work/err.
run() {
  status=0
  "$zorlx" "$@" </dev/null 2>"$work/err" | cat >"$work/out" || status=$?
}

expect_status() {
  [ "$status" = "$1" ] || fail "zorlx $2: status $status, not $1 ($(cat "$work/err"))"
}

run --help
expect_status 0 --help
grep -q '^Usage: zorlx' "$work/out" || fail "--help shows no usage on stdout"
grep -q 'convert' "$work/out" || fail "--help does not name convert"
[ ! -s "$work/err" ] || fail "--help wrote to stderr"

run --version
expect_status 0 --version
[ "$(cat "$work/out")" = "zorlx 1.0.0" ] || fail "--version printed: $(cat "$work/out")"

for bad in "--bogus" "convert" "convert --type" "frobnicate"; do
  # shellcheck disable=SC2086
  run $bad
  expect_status 2 "$bad"
  grep -q "^zorlx: " "$work/err" || fail "zorlx $bad: no message on stderr"
  [ ! -s "$work/out" ] || fail "zorlx $bad wrote to stdout"
done

# A word that names no command or option is named back, GNU style.
while IFS='|' read -r words expected; do
  # shellcheck disable=SC2086
  run $words
  expect_status 2 "$words"
  [ "$(head -1 "$work/err")" = "$expected" ] || fail "zorlx $words: $(cat "$work/err")"
  [ "$(sed -n 2p "$work/err")" = "Try 'zorlx --help' for more information." ] || fail "zorlx $words: $(cat "$work/err")"
done <<'WORDS'
foo|zorlx: unknown command 'foo'
--verbose|zorlx: unknown option '--verbose'
convert --verbose X.LST|zorlx: unknown option '--verbose'
convert --verbose|zorlx: unknown option '--verbose'
WORDS
run help
expect_status 0 help
grep -q '^Usage: zorlx' "$work/out" || fail "help shows no usage on stdout"
run help convert
expect_status 0 "help convert"
grep -q '^Usage: zorlx convert' "$work/out" || fail "help convert shows no usage of convert"

cp "$source_dir/examples/FILES.LST" "$source_dir/examples/ZORLX.CFG" "$work/"
cd "$work"

# A folder this user may not write (as nobody when run as root, whose writes
# permissions do not stop), and too few file descriptors: said in words.
as_user() {
  if [ "$(id -u)" = 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
  else
    "$@"
  fi
}
mkdir RO
cp FILES.LST ZORLX.CFG RO/
chmod 555 RO
chmod 755 "$work"
status=0
(cd RO && as_user "$zorlx" convert --type 1 FILES.LST </dev/null >/dev/null 2>"$work/err") || status=$?
expect_status 1 "convert in a read-only folder"
[ "$(cat err)" = "zorlx: FILES.TMP: cannot create it: the folder is read-only (code 75)" ] || fail "$(cat err)"
# Six descriptors: the listing and its hold, then the intermediate file is
# created and its lock finds none; the file goes again. A build with the
# sanitizers is left out: their runtime needs descriptors of its own and,
# finding none, reports faults that are not there.
if ! grep -q __asan_init "$zorlx"; then
  status=0
  (ulimit -n 6 && "$zorlx" convert --type 1 FILES.LST </dev/null >/dev/null 2>"$work/err") || status=$?
  expect_status 1 "convert with too few file descriptors"
  [ "$(cat err)" = "zorlx: FILES.TMP: too many open files (code 67)" ] || fail "$(cat err)"
  [ ! -e FILES.TMP ] || fail "the intermediate file was left after too few file descriptors"
fi

run convert --type 1 FILES.LST
expect_status 0 "convert"
grep -q '^FILES.LST -> FILES.BBS: ' out || fail "no result line: $(cat out)"
[ ! -s err ] || fail "convert wrote to stderr with no terminal: $(cat err)"

status=0
"$zorlx" convert --type 1 FILES.LST </dev/null >/dev/full 2>err || status=$?
expect_status 1 "convert onto a full disk"
grep -q '^zorlx: standard output: No space left on device$' err || fail "$(cat err)"

run convert --type 1 FILES.LST NOFILE.LST
expect_status 1 "convert with a missing listing"
grep -q "^zorlx: NOFILE.LST: no such file (code 53)$" err || fail "$(cat err)"

# A listing with LF line ends leaves the converted listing of the night
# before as it was, unless forced.
tr -d '\r' <FILES.LST >LF.LST
cp FILES.BBS LF.BBS
run convert --type 1 LF.LST
expect_status 1 "convert of a listing with LF line ends"
cmp -s FILES.BBS LF.BBS || fail "the refused conversion changed LF.BBS"
grep -qF "zorlx: LF.LST: line ends are LF alone; convert them to CR LF (for instance \`sed -i 's/\$/\\r/' FILE\`)" err ||
  fail "no LF message: $(cat err)"
run convert --type 1 --force LF.LST
expect_status 0 "convert --force"
! cmp -s FILES.BBS LF.BBS || fail "--force left LF.BBS as it was"

run check
expect_status 0 "check"
run check --type 1 FILES.LST
expect_status 0 "check with a listing"
run check --type 1 FILES.BBS
expect_status 1 "check of a listing the conversion refuses"

printf 'Broken\n10\n2\n34\n9\nFile Area\n' >LF.CFG
run check --config LF.CFG
expect_status 1 "check of a configuration with LF line ends"
grep -q '^LF.CFG:1: this line holds 6 line feeds' out || fail "$(cat out)"

# A signal while a large listing is converted: the files are closed, nothing
# is left behind, and the program dies of that very signal, as one without a
# handler does, so that its caller can tell.
line=' DIAL70  .LZH  802514  12-23-94  dialing directory manager'
awk -v line="$line" 'BEGIN { for (i = 0; i < 2000000; i++) printf "%s\r\n", line }' >BIG.LST
sum=$(cksum <BIG.LST)

wait_for_conversion() {
  for _ in $(seq 1 200); do
    [ -s BIG.TMP ] && return 0
    sleep 0.01
  done
  fail "the conversion of BIG.LST did not start"
}

for signal in INT TERM HUP QUIT USR1 ALRM RTMIN; do
  rm -f BIG.TMP BIG.BBS ended
  (ulimit -c 0 && exec perl "$here/how_it_ends.pl" ended "$zorlx" convert --type 1 BIG.LST </dev/null >/dev/null 2>err) &
  waiter=$!
  wait_for_conversion
  kill "-$signal" "$(tr -d ' ' <"/proc/$waiter/task/$waiter/children")"
  wait "$waiter" || true
  [ "$(cat ended)" = "signal $(kill -l "$signal")" ] || fail "convert stopped by SIG$signal: $(cat ended)"
  [ "$(cksum <BIG.LST)" = "$sum" ] || fail "SIG$signal: the listing changed"
  [ ! -e BIG.TMP ] || fail "SIG$signal: BIG.TMP was left behind"
  [ ! -e BIG.BBS ] || [ "$(wc -c <BIG.BBS)" -lt 60000000 ] || fail "SIG$signal: the conversion ran to its end"
done

# Ctrl-C stops a shell loop over listings, as it stops a loop of gzip: the
# signal goes to the loop's whole process group, as the terminal sends it.
rm -f BIG.TMP BIG.BBS FILES.BBS loop.log
set -m
bash -c 'for f in BIG.LST FILES.LST; do "$0" convert --type 1 "$f" </dev/null >/dev/null 2>&1; echo "after $f" >>loop.log; done' "$zorlx" &
loop=$!
set +m
wait_for_conversion
kill -INT -- "-$loop"
status=0
wait "$loop" || status=$?
expect_status 130 "a loop of convert stopped by Ctrl-C"
[ ! -e loop.log ] || fail "the loop went on after Ctrl-C: $(cat loop.log)"
[ ! -e FILES.BBS ] || fail "the loop converted the next listing after Ctrl-C"

# On a terminal the progress line stands on stderr while the passes run, and
# is gone when the result line is written. The process is stopped to look,
# again and again until the line shows or the conversion ends; it runs only
# a short while between two looks, so that the line, first drawn a tenth of a
# second after the start, shows long before a fast conversion ends.
rm -f BIG.TMP BIG.BBS
tmux_session_start -- "$zorlx" convert --type 1 BIG.LST
pid=$(tmux_session_pid)
progress=
while [ ! -f "$TMUX_SESSION_DIR/status" ] && kill -STOP "$pid" 2>/dev/null; do
  sleep 0.05
  progress=$(tmux_session_row 1)
  kill -CONT "$pid"
  [[ "$progress" == *"lines read"* ]] && break
  sleep 0.01
done
[[ "$progress" == "BIG.LST: "*" lines read, areas "*" s" ]] || fail "no progress line: $progress"
status=$(tmux_session_wait_exit 60) || fail "the conversion did not end"
[ "$status" = 0 ] || fail "convert on a terminal: status $status"
[[ "$(tmux_session_row 1)" == "BIG.LST -> BIG.BBS: "* ]] || fail "the result does not start the row: $(tmux_session_row 1)"
! tmux_session_shows "lines read" || fail "the progress line was left on the terminal"

echo "PASS"
