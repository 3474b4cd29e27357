#!/usr/bin/env bash
# The Debian package of the tested build: made with cpack, unpacked into a
# temporary root and run from there. lintian must find no error, no warning
# and no missing hardening in it; it must hold the program, the manual page,
# the README, the changelog, the copyright and the examples; its --version
# must match the package; and its batch conversion of each example listing
# must write the same converted listing, byte for byte, as its interactive
# program does in a terminal.
set -euo pipefail
source "$(dirname "$0")/program_run.sh"

root=$work/root

# The example listings with the type of examples/ZORLX.CFG each one fits.
listings=(FILES.LST:1 PLAIN.LST:2)

build_and_unpack() {
  local log=$work/cpack.log
  cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/package" >"$log" 2>&1 ||
    { cat "$log" >&2; fail "cpack failed"; }
  local packages=("$work"/package/zorlx_*.deb)
  [ ${#packages[@]} = 1 ] && [ -f "${packages[0]}" ] || fail "cpack made no single zorlx package"
  package=${packages[0]}
  dpkg-deb -x "$package" "$root"
}

# Whether the tested build is one of those that take the hardening flags: an
# optimised one without the sanitizers.
hardened_build() {
  local cache=$build_dir/CMakeCache.txt
  grep -qE '^CMAKE_BUILD_TYPE:[A-Z]+=(Release|RelWithDebInfo|MinSizeRel)$' "$cache" &&
    ! grep -qE '^ZORLX_(SANITIZE|FUZZ):BOOL=ON$' "$cache"
}

# lintian's informational tags are allowed, but for the hardening flags in a
# hardened build. With clang, glibc checks only some calls (not the printf
# family, which needs a builtin of gcc's), and lintian takes that for no
# checked calls at all.
check_lintian() {
  command -v lintian >/dev/null || fail "lintian is missing (scripts/install-deps installs it)"
  local tags status=0 missing
  tags=$(lintian --display-info --fail-on error,warning "$package" 2>&1) || status=$?
  [ "$status" = 0 ] || fail "lintian finds errors or warnings in the package: $tags"
  hardened_build || return 0
  missing=$(grep 'hardening-' <<<"$tags" || true)
  if readelf -p .comment "$build_dir/zorlx" 2>/dev/null | grep -q clang; then # the packed copy is stripped
    missing=$(grep -v 'hardening-no-fortify-functions' <<<"$missing" || true)
  fi
  [ -z "$missing" ] || fail "lintian finds hardening missing: $missing"
}

check_contents() {
  [ -x "$root/usr/bin/zorlx" ] || fail "no /usr/bin/zorlx"
  local doc=$root/usr/share/doc/zorlx file
  for file in FILES.LST PLAIN.LST ZORLX.CFG; do
    cmp -s "$doc/examples/$file" "$source_dir/examples/$file" || fail "the package's $file differs from examples/$file"
  done
  cmp -s "$doc/README.md" "$source_dir/README.md" || fail "the package's README.md differs from the clone's"
  zcat "$doc/changelog.gz" | cmp -s - "$source_dir/doc/changelog" || fail "the package's changelog differs from doc/changelog"
  cmp -s "$doc/copyright" "$source_dir/doc/copyright" || fail "the package's copyright differs from doc/copyright"
  local manual=$root/usr/share/man/man1/zorlx.1.gz
  zcat "$manual" | cmp -s - "$source_dir/doc/zorlx.1" || fail "the package's manual page differs from doc/zorlx.1"
  local warnings
  warnings=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
  if command -v dpkg-shlibdeps >/dev/null; then
    local depends library
    depends=$(dpkg-deb -f "$package" Depends)
    for library in libtinfo libtomlplusplus; do
      [[ "$depends" == *"$library"* ]] || fail "the package does not depend on $library: $depends"
    done
  fi
}

check_version() {
  local version output
  version=$(dpkg-deb -f "$package" Version)
  output=$("$root/usr/bin/zorlx" --version </dev/null) || fail "--version failed"
  [ "$(head -n 1 <<<"$output")" = "zorlx $version" ] || fail "--version does not begin with 'zorlx $version': $output"
}

# A directory holding copies of the packaged examples.
copy_of_examples() {
  mkdir -p "$work/$1"
  cp "$root"/usr/share/doc/zorlx/examples/* "$work/$1/"
  echo "$work/$1"
}

convert_interactively() {
  local dir=$1 entry
  tmux_session_start -d "$dir" -- "$root/usr/bin/zorlx"
  trap cleanup EXIT # the session's own trap would leave the work directory behind
  for entry in "${listings[@]}"; do
    tmux_session_wait_for "What is the complete path & filename? _" || fail "no path prompt"
    tmux_session_text "${entry%:*}"
    tmux_session_keys Enter
    tmux_session_wait_for "Which type of File Listing do you have?" || fail "no type menu"
    tmux_session_text "${entry#*:}"
    tmux_session_wait_for "Compilation complete!" 30 || fail "${entry%:*} did not convert"
    tmux_session_text x
    tmux_session_wait_for "Compilation Report:" || fail "no report"
    tmux_session_text x
  done
  tmux_session_wait_for "What is the complete path & filename? _" || fail "no path prompt"
  tmux_session_keys Escape
  tmux_session_wait_for "ESC key was pressed!" || fail "no shutdown screen"
  tmux_session_text x
  [ "$(tmux_session_wait_exit 10)" = 0 ] || fail "the interactive program did not end with status 0"
  tmux_session_kill
}

# From a directory without a configuration, naming the packaged one.
convert_in_batch() {
  local dir=$1 entry
  rm "$dir/ZORLX.CFG"
  for entry in "${listings[@]}"; do
    (cd "$dir" && "$root/usr/bin/zorlx" convert --type "${entry#*:}" \
      --config "$root/usr/share/doc/zorlx/examples/ZORLX.CFG" "${entry%:*}" </dev/null >/dev/null) ||
      fail "zorlx convert of ${entry%:*} failed"
  done
}

compare_results() {
  local interactive=$1 batch=$2 entry name
  for entry in "${listings[@]}"; do
    name=${entry%.*}.BBS
    [ -s "$interactive/$name" ] || fail "the interactive program wrote no $name, or an empty one"
    cmp "$interactive/$name" "$batch/$name" || fail "the batch conversion's $name differs"
  done
}

build_and_unpack
check_lintian
check_contents
interactive=$(copy_of_examples interactive)
convert_interactively "$interactive"
check_version
batch=$(copy_of_examples batch)
convert_in_batch "$batch"
compare_results "$interactive" "$batch"
echo "package e2e: all checks passed"
