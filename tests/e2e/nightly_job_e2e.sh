#!/usr/bin/env bash
# The manual's nightly job, run as cron runs it: the crontab line's command
# with cron's environment (PATH=/usr/bin:/bin, SHELL=/bin/sh, HOME, LOGNAME
# and nothing else), no terminal, its output kept as cron would mail it. The
# script is the one the manual and the README print (examples/convert-listings,
# checked against both), zorlx comes from `cmake --install` into /usr/local,
# and the board is /srv/board, as the script says: in a private mount
# namespace, /usr/local, /srv and /var/log are folders of the test. One night:
# AREA1.LST a good listing, AREA2.LST one whose line ends are LF alone, and
# AREA3.LST missing. With ZORLX_REAL_CRON=1 a real cron daemon runs the line
# instead (installed with apt-get; it takes up to a minute).
set -euo pipefail
source "$(dirname "$0")/program_run.sh"

script=$source_dir/examples/convert-listings

# The text of a manual's example block: roff's escapes back to characters.
deroff() {
  sed -e 's/\\(aq/'"'"'/g' -e 's/\\-/-/g' -e 's/\\e/\\/g' -e 's/\\&//g'
}

# The manual's and the README's copies of the script are the example file.
manual_script=$(sed -n '/^\.SS The nightly job/,/^\.SH/p' "$source_dir/doc/zorlx.1" |
  sed -n '/^#!\/bin\/sh$/,/^\.EE$/p' | sed '$d' | deroff)
[ "$manual_script" = "$(cat "$script")" ] || fail "the manual's nightly script differs from examples/convert-listings"
readme_script=$(sed -n '/^```sh$/,/^```$/p' "$source_dir/README.md" | sed -n '/^#!\/bin\/sh$/,/^```$/p' | sed '$d')
[ "$readme_script" = "$(cat "$script")" ] || fail "the README's nightly script differs from examples/convert-listings"
crontab_line=$(sed -n '/^\.SS The nightly job/,/^\.SH/p' "$source_dir/doc/zorlx.1" | grep -E '^[0-9]+ [0-9]+ \* \* \* ' | deroff)
command=$(sed -E 's/^([^ ]+ +){5}//' <<<"$crontab_line")
[ "$command" = /usr/local/bin/convert-listings ] || fail "the crontab line runs [$command]"

if ! unshare --mount true 2>/dev/null; then
  echo "nightly job e2e: skipped, this machine allows no private mount namespace (run as root)"
  exit 0
fi

cmake --install "$build_dir" --prefix "$work/usr-local" >/dev/null
install -m 755 "$script" "$work/usr-local/bin/convert-listings"
mkdir -p "$work/srv/board/listings" "$work/var-log"
cp "$source_dir/examples/ZORLX.CFG" "$work/srv/board/"
cp "$source_dir/examples/FILES.LST" "$work/srv/board/listings/AREA1.LST"
tr -d '\r' <"$source_dir/examples/FILES.LST" >"$work/srv/board/listings/AREA2.LST"

# Inside a private mount namespace, with /usr/local, /srv and /var/log the
# test's: run the script given on stdin.
in_namespace() {
  unshare --mount --propagation private /bin/sh -c '
    mount --bind "$0/usr-local" /usr/local && mount --bind "$0/srv" /srv && mount --bind "$0/var-log" /var/log &&
    . /dev/stdin' "$work" "$@"
}

# The crontab line's command with cron's environment and no terminal.
run_as_cron_runs_it() {
  status=0
  in_namespace "$command" <<'NIGHT' >"$work/mail" 2>&1 || status=$?
exec env -i HOME=/root LOGNAME=root SHELL=/bin/sh PATH=/usr/bin:/bin setsid /bin/sh -c "$1" </dev/null
NIGHT
}

# A real cron daemon, with only the test's crontab (the manual's line, run
# every minute instead of at 04:30) and a /run of its own for its pid file,
# until the log is written. Cron with no
# mail program discards the job's output, so the mail is not looked at.
run_under_cron() {
  "$source_dir/scripts/install-deps" cron >/dev/null
  mkdir -p "$work/crontabs" "$work/cron.d" "$work/run"
  printf '* * * * *  %s\n' "$command" >"$work/crontabs/root"
  chmod 600 "$work/crontabs/root"
  : >"$work/crontab" >"$work/mail"
  in_namespace <<'NIGHT'
mount --bind "$0/crontabs" /var/spool/cron/crontabs && mount --bind "$0/cron.d" /etc/cron.d &&
  mount --bind "$0/crontab" /etc/crontab && mount --bind "$0/run" /run || exit 1
/usr/sbin/cron -f -L 0 &
cron=$!
for _ in $(seq 1 150); do
  [ -s /var/log/zorlx/converted.json ] && [ -z "$(find /srv/board/listings -name '*.TMP')" ] && break
  sleep 0.5
done
sleep 1
kill "$cron"
NIGHT
}

if [ -n "${ZORLX_REAL_CRON:-}" ]; then
  run_under_cron
else
  run_as_cron_runs_it
fi

listings=$work/srv/board/listings
log=$work/var-log/zorlx/converted.json
[ -s "$listings/AREA1.BBS" ] || fail "the good listing was not converted: $(cat "$work/mail")"
[ ! -e "$listings/AREA2.BBS" ] || fail "the LF-only listing's result was put in place"
[ "$(ls "$listings")" = "$(printf 'AREA1.BBS\nAREA1.LST\nAREA2.LST')" ] || fail "the job left: $(ls "$listings")"
[ "$(wc -l <"$log")" = 3 ] || fail "the log holds no line for each listing: $(cat "$log")"
grep -q '^{"listing":"AREA1.LST","status":"converted",' "$log" || fail "the log: $(cat "$log")"
grep -q '^{"listing":"AREA2.LST","status":"refused",.*LF alone' "$log" || fail "the log: $(cat "$log")"
grep -q '^{"listing":"AREA3.LST","status":"failed","failure":{"code":53,' "$log" || fail "the log: $(cat "$log")"
if [ -z "${ZORLX_REAL_CRON:-}" ]; then
  [ "$status" = 1 ] || fail "the job ended with status $status, not 1: $(cat "$work/mail")"
  # What cron mails: the two listings that went wrong, on stderr.
  grep -q '^zorlx: AREA2.LST: .*LF alone' "$work/mail" || fail "the mail: $(cat "$work/mail")"
  grep -q '^zorlx: AREA3.LST: .*(code 53)$' "$work/mail" || fail "the mail: $(cat "$work/mail")"
  ! grep -q 'AREA1' "$work/mail" || fail "the mail tells of the good listing: $(cat "$work/mail")"
  # The night the README and the manual show is this one. The manual is read
  # whole first: grep -q leaving a pipe early would fail it under pipefail.
  manual_text=$(deroff <"$source_dir/doc/zorlx.1")
  while IFS= read -r said; do
    grep -qxF "    $said" "$source_dir/README.md" || fail "the README does not show the mail's line: $said"
    grep -qxF "$said" <<<"$manual_text" || fail "the manual does not show the mail's line: $said"
  done <"$work/mail"
fi
echo "nightly job e2e: all checks passed"
