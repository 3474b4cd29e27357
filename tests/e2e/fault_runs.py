#!/usr/bin/env python3
"""Fault runs of the real program through the real file system and a
pseudo-terminal, as a hostile user and a full disk would try it.

    tests/e2e/fault_runs.py ZORLX

Every run starts the program in an 80x25 pseudo-terminal from a shell that
notes the terminal modes (stty -g) before and after it and its exit status,
in a directory of its own that holds the listing FILES.LST, ZORLX.CFG and,
where a run says so, an earlier converted listing FILES.BBS. After every run
the listing and an earlier FILES.BBS must be byte for byte as they were, no
scratch file may be left (the directory holds exactly what it held before,
plus a completed FILES.BBS where the conversion completed) and the terminal
modes must be as before.

The families of runs:
- a signal (TERM, HUP, INT, QUIT) and ESC in each of the three passes of a
  listing large enough to be caught mid-pass: the program is stopped, the
  pass it is in is read from its open files, then the signal or the key is
  sent and the program continued;
- a full disk at the intermediate file and at the converted listing, by a
  file size limit and, where the machine lets a tmpfs be mounted, by a small
  file system;
- a FIFO, a symbolic link and a hard link at each companion name (none may
  make the program wait or write into another file);
- files another program holds with fcntl record locks, and two runs on one
  listing;
- a listing the board rewrites, cuts or rewrites in place during the area
  count and the extraction, in the interactive program and the batch
  conversion: the run must fail and keep the earlier FILES.BBS;
- the fault signals (SEGV, ABRT, BUS, FPE, ILL, TRAP, SYS) in the reformatting
  pass, both ways in, and a run killed there by SIGKILL followed by another
  run, which must remove what the killed one left;
- too few file descriptors (ulimit -n), both ways in.

It prints one line per case and ends with status 1 when any case failed.
"""

import fcntl
import hashlib
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "bench"))
from zorlx_pty import COLUMNS, ROWS, start_program  # noqa: E402  the benchmarks' pseudo-terminal

PATH_PROMPT = "What is the complete path & filename?"
TYPE_QUESTION = "Which type of File Listing do you have?"
COMPLETE = "Compilation complete!"
REPORT = "records were included in"

EXAMPLE_LISTING = os.path.join(SOURCE, "examples", "FILES.LST")
EXAMPLE_CONFIGURATION = os.path.join(SOURCE, "examples", "ZORLX.CFG")
# The large listing is sized so that a conversion of it takes about a second
# (each pass a good part of that, long enough to be caught mid-pass), from a
# timed conversion of a trial listing; so a slow build (with sanitizers, say)
# gets a smaller one and the family keeps its time.
TRIAL_LISTING_BYTES = 4 << 20
# The least and the most: a fast build needs a few hundred MiB for its second,
# so that even its area count, the quickest pass, lasts long enough.
LARGE_LISTING_BYTES = (4 << 20, 256 << 20)
LARGE_CONVERSION_SECONDS = 1.0
ESC = b"\x1b"
ESC_SHUTDOWN = "ESC key was pressed!"
ERROR_CODE = "Error code: "
ERROR_SHUTDOWN = "Program ended in error!"
EARLIER = b"an earlier converted listing\r\n"
SIGNALS = ["TERM", "HUP", "INT", "QUIT"]
FAULT_SIGNALS = ["SEGV", "ABRT", "BUS", "FPE", "ILL", "TRAP", "SYS"]
LISTING_CHANGED = "the listing changed while it was read; try again when the board has finished writing it"
TOO_MANY_OPEN_FILES = "too many open files"
# How the board may change its listing as it is read.
LISTING_CHANGES = ["rewritten", "rewritten in place", "cut"]
ENTRIES = ["FILES.BBS", "FILES.LST", "ZORLX.CFG"]
PASSES = ["area count", "extraction", "reformatting"]
# A type whose records come out longer than they went in (the description
# starts at column 1, so it holds the name as well): the converted listing
# then outgrows the intermediate file, and a size limit can fall between them.
GROWING_TYPE = b"Growing records\r\n10\r\n2\r\n1\r\n9\r\nFile Area\r\n"


class CaseFailed(Exception):
    pass


class NotCaught(CaseFailed):
    """The pass ended before a look found the program in it."""


def check(condition, what):
    if not condition:
        raise CaseFailed(what)


def digest(path):
    with open(path, "rb") as file:
        return hashlib.file_digest(file, "sha1").hexdigest()


def error_code_text(code):
    return f"Error code: {code} "


class Screen:
    """The text of the terminal's cells, from what the program sends: cursor
    placement, text and line ends (attributes and the like are passed over)."""

    SEQUENCE = re.compile(rb"\x1b\[([0-9;?]*)([@-~])|\x1b[()][0-9A-Za-z]|\x1b[=>78c]|[\x00-\x1f]|[^\x00-\x1f\x1b]+")

    def __init__(self):
        self.rows = [[" "] * COLUMNS for _ in range(ROWS)]
        self.row = self.column = 0
        self.pending = b""

    def feed(self, data):
        data = self.pending + data
        position = 0
        while position < len(data):
            match = self.SEQUENCE.match(data, position)
            if not match or match.end() == len(data) and data[position] == 0x1B:
                break  # the rest of a sequence comes with the next read
            self.apply(match)
            position = match.end()
        self.pending = data[position:]

    def apply(self, match):
        token = match.group(0)
        if match.group(2) == b"H":
            numbers = [int(n) if n else 1 for n in match.group(1).split(b";")] + [1, 1]
            self.row, self.column = min(numbers[0], ROWS) - 1, min(numbers[1], COLUMNS) - 1
        elif token == b"\r":
            self.column = 0
        elif token == b"\n":
            self.row = min(self.row + 1, ROWS - 1)
        elif token[0] >= 0x20 and token[0] != 0x1B:
            for character in token.decode("utf-8", "replace"):
                if self.column < COLUMNS:
                    self.rows[self.row][self.column] = character
                self.column += 1

    def shows(self, text):
        return any(text in "".join(row) for row in self.rows)


class Run:
    """One run of the program in a pseudo-terminal, started by a shell."""

    def __init__(self, command, directory, limit_kib=None, descriptors=None):
        self.directory = directory
        self.state = tempfile.mkdtemp(prefix="zorlx-fault-state.")
        # No core dump: it would land in the case's directory.
        limit = "ulimit -c 0; " + (f"ulimit -f {limit_kib}; " if limit_kib else "")
        limit += f"ulimit -n {descriptors}; " if descriptors else ""
        state = shlex.quote(self.state)
        wrapper = os.path.join(self.state, "run")
        with open(wrapper, "w") as script:
            script.write(f"#!/bin/bash\nstty -g >{state}/before; ({limit}exec {shlex.quote(command)}); "
                         f"echo $? >{state}/status; stty -g >{state}/after\n")
        os.chmod(wrapper, 0o755)
        self.shell, self.terminal = start_program(wrapper, directory)
        self.screen = Screen()
        self.shown = 0  # how much of the output the screen has taken

    def read(self, timeout):
        """Take what the program sent within timeout, so that it never waits
        on the terminal."""
        self.terminal.read(timeout)
        self.screen.feed(bytes(self.terminal.output[self.shown:]))
        self.shown = len(self.terminal.output)

    @property
    def closed(self):
        return self.terminal.closed

    def expect(self, text, seconds=10):
        self.expect_either(text, text, seconds)

    def expect_either(self, text, other, seconds=10):
        deadline = time.monotonic() + seconds
        while not (self.screen.shows(text) or self.screen.shows(other)):
            if self.closed or time.monotonic() > deadline:
                raise CaseFailed(f"the screen never showed {text!r}")
            self.read(0.02)

    def send(self, keys):
        self.terminal.send(keys)

    def choose(self, path=b"files.lst", digit=b"1"):
        """Type the path and, at the type menu, the type's digit."""
        self.expect(PATH_PROMPT)
        self.send(path + b"\r")
        self.expect(TYPE_QUESTION)
        self.send(digit)

    def program(self):
        """The program's process id, once the shell has started it."""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                with open(f"/proc/{self.shell}/task/{self.shell}/children") as children:
                    pids = children.read().split()
            except OSError:
                pids = []
            if pids and os.readlink(f"/proc/{pids[0]}/exe").endswith("zorlx"):
                return int(pids[0])
            time.sleep(0.005)
        raise CaseFailed("the program did not start")

    def end(self, seconds=10):
        """Read until the program and its shell have ended; its exit status."""
        deadline = time.monotonic() + seconds
        while not self.closed:
            check(time.monotonic() < deadline, "the program did not end")
            self.read(0.05)
        os.waitpid(self.shell, 0)
        with open(os.path.join(self.state, "status")) as status:
            return int(status.read())

    def leave_after_error(self, code):
        self.expect(error_code_text(code))
        self.send(b"x")
        self.expect(ERROR_SHUTDOWN)
        self.send(b"x")
        check(self.end() == 1, "the exit status after the error is not 1")

    def leave_after_completion(self, seconds=60):
        self.expect(COMPLETE, seconds)
        self.send(b"x")
        self.expect(REPORT)
        self.send(b"y")
        self.expect(PATH_PROMPT)
        self.send(ESC)
        self.expect(ESC_SHUTDOWN)
        self.send(b"x")
        check(self.end() == 0, "the exit status after a completed conversion is not 0")

    def modes_restored(self):
        with open(os.path.join(self.state, "before")) as before, open(os.path.join(self.state, "after")) as after:
            return before.read() == after.read()

    def close(self):
        try:
            os.killpg(self.shell, signal.SIGKILL)
            os.waitpid(self.shell, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        os.close(self.terminal.fd)
        shutil.rmtree(self.state, ignore_errors=True)


class BatchRun:
    """One batch conversion of FILES.LST by the first type, with no terminal."""

    def __init__(self, zorlx, directory, descriptors=None):
        self.directory = directory
        limit = f"ulimit -n {descriptors}; " if descriptors else ""
        self.process = subprocess.Popen(["bash", "-c", f"ulimit -c 0; {limit}exec \"$0\" convert --type 1 FILES.LST",
                                         zorlx], cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def program(self):
        return self.process.pid

    def read(self, timeout):
        time.sleep(timeout)

    def end(self):
        """The exit status as a shell reports it, and what the program wrote
        to stderr."""
        _, errors = self.process.communicate(timeout=60)
        status = self.process.returncode
        return (128 - status if status < 0 else status), errors.decode(errors="replace")

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def change_listing(path, change):
    """Change the listing the way a board may while it is read."""
    if change == "rewritten":
        with open(path, "r+b") as listing, open(EXAMPLE_LISTING, "rb") as example:
            listing.truncate(0)
            listing.write(example.read())
    elif change == "rewritten in place":
        with open(path, "r+b") as listing:
            listing.write(b"rewritten in place\r\n" * 1000)
    else:
        os.truncate(path, os.path.getsize(path) // 4)


def open_files(pid):
    """What the process has open: (entry name, position) of each descriptor."""
    files = []
    for number in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{number}")
            with open(f"/proc/{pid}/fdinfo/{number}") as info:
                position = int(re.search(r"pos:\s*(\d+)", info.read()).group(1))
        except (OSError, AttributeError):
            continue
        files.append((os.path.basename(target.removesuffix(" (deleted)")), position))
    return files


def passes_in_first_half(pid, listing_bytes, converted_bytes):
    """The passes the stopped program is in the first half of, by its open
    files; the passes may run beside one another. The area count reads the
    listing through the descriptor the program also keeps, duplicated, to
    hold the listing locked: its position is the one two of the listing's
    descriptors share (until the count reopens the listing). The extraction
    reads through a descriptor whose position no other shares. The
    reformatting is in its first half while the converted listing written
    holds less than half of what a whole conversion writes. The converted
    listing is written under a hidden name; FILES.BBS itself is open only
    while the batch conversion counts the records of the earlier one, before
    the passes."""
    files = open_files(pid)
    converted = [position for name, position in files if name.startswith(".FILES.BBS.")]
    listing = [position for name, position in files if name == "FILES.LST"]
    shared = {position for position in listing if listing.count(position) > 1}
    passes = set()
    if 0 < max(converted, default=0) < converted_bytes // 2:
        passes.add("reformatting")
    if any(0 < position < listing_bytes // 2 for position in shared):
        passes.add("area count")
    if any(0 < position < listing_bytes // 2 for position in listing if position not in shared):
        passes.add("extraction")
    return passes


def stop_in(run, wanted, listing_bytes, converted_bytes, seconds=30):
    """Stop the program in the first half of the wanted pass; its process id."""
    pid = run.program()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        os.kill(pid, signal.SIGSTOP)
        while open(f"/proc/{pid}/stat").read().split(") ")[1][0] != "T":
            time.sleep(0.0005)
        if wanted in passes_in_first_half(pid, listing_bytes, converted_bytes):
            return pid
        os.kill(pid, signal.SIGCONT)
        run.read(0.004)
    raise NotCaught(f"never caught in the first half of the {wanted} pass")


class Faults:
    def __init__(self, zorlx):
        self.zorlx = zorlx
        self.work = tempfile.mkdtemp(prefix="zorlx-faults.")
        self.passed = 0
        self.failed = []
        self.skipped = []
        self.large = None
        self.large_converted_digest = None
        self.large_converted_bytes = 0
        with open(zorlx, "rb") as binary:
            self.sanitized = b"__asan_init" in binary.read()

    def make_large_listing(self, size):
        """The example repeated to about size bytes, as the large listing."""
        with open(EXAMPLE_LISTING, "rb") as example:
            block = example.read()
        self.large = os.path.join(self.work, f"listing-{size}.lst")
        with open(self.large, "wb") as listing:
            for _ in range(size // len(block) + 1):
                listing.write(block)
        self.large_bytes = os.path.getsize(self.large)
        self.large_digest = digest(self.large)

    def directory(self, name, listing=EXAMPLE_LISTING, earlier=True, configuration=b"", copy=False):
        """A directory for one case: the listing (the large one linked unless
        copy says otherwise), the configuration (with any further types) and an
        earlier FILES.BBS."""
        directory = os.path.join(self.work, name)
        for attempt in range(2, 10):  # a case tried again gets a directory of its own
            if not os.path.exists(directory):
                break
            directory = os.path.join(self.work, f"{name}-{attempt}")
        os.mkdir(directory)
        if listing == self.large and not copy:
            os.link(listing, os.path.join(directory, "FILES.LST"))
        else:
            shutil.copyfile(listing, os.path.join(directory, "FILES.LST"))
        with open(EXAMPLE_CONFIGURATION, "rb") as example, open(os.path.join(directory, "ZORLX.CFG"), "wb") as out:
            out.write(example.read().rstrip(b"\r\n") + b"\r\n" + configuration)
        if earlier:
            with open(os.path.join(directory, "FILES.BBS"), "wb") as bbs:
                bbs.write(EARLIER)
        return directory

    def expect_nothing_lost(self, run, directory, listing, entries, earlier=True):
        check(run.modes_restored(), "the terminal modes were not restored")
        listing_digest = self.large_digest if listing == self.large else digest(EXAMPLE_LISTING)
        check(digest(os.path.join(directory, "FILES.LST")) == listing_digest, "the listing changed")
        left = sorted(os.listdir(directory))
        check(left == sorted(entries), f"the directory holds {left}, not {sorted(entries)}")
        if earlier:
            with open(os.path.join(directory, "FILES.BBS"), "rb") as bbs:
                check(bbs.read() == EARLIER, "the earlier FILES.BBS changed")

    def case(self, name, action, *arguments, attempts=3):
        """Run a case; one that a busy machine ran out of its pass between two
        looks is tried again."""
        try:
            for attempt in range(1, attempts + 1):
                try:
                    action(*arguments)
                    break
                except NotCaught:
                    if attempt == attempts:
                        raise
        except CaseFailed as failure:
            self.failed.append(name)
            print(f"FAIL {name}: {failure}", flush=True)
            return
        self.passed += 1
        print(f"ok   {name}", flush=True)

    def skip(self, name, reason):
        self.skipped.append(name)
        print(f"skip {name}: {reason}", flush=True)

    def run_in(self, directory, **options):
        return Run(self.zorlx, directory, **options)

    # The cases.

    def large_conversion(self, size, name):
        """A whole conversion of a large listing of about size bytes; the
        seconds it took."""
        self.make_large_listing(size)
        directory = self.directory(name, self.large, earlier=False)
        run = self.run_in(directory)
        try:
            run.choose()
            started = time.monotonic()
            run.expect(COMPLETE, 120)
            seconds = time.monotonic() - started
            run.leave_after_completion()
            self.expect_nothing_lost(run, directory, self.large, ["FILES.BBS", "FILES.LST", "ZORLX.CFG"], False)
            self.large_converted_digest = digest(os.path.join(directory, "FILES.BBS"))
            self.large_converted_bytes = os.path.getsize(os.path.join(directory, "FILES.BBS"))
        finally:
            run.close()
        return seconds

    def calibrate_large_listing(self):
        seconds = self.large_conversion(TRIAL_LISTING_BYTES, "trial")
        least, most = LARGE_LISTING_BYTES
        size = int(TRIAL_LISTING_BYTES * LARGE_CONVERSION_SECONDS / max(seconds, 0.001))
        size = min(max(size, least), most)
        if size != TRIAL_LISTING_BYTES:  # otherwise the trial listing is the large one
            self.large_conversion(size, "large")
        print(f"     (the trial listing took {seconds:.2f} s; the large listing has {self.large_bytes >> 20} MiB)")

    def ended_in_pass(self, way, wanted):
        directory = self.directory(f"{way}-in-{wanted}".replace(" ", "-"), self.large)
        run = self.run_in(directory)
        try:
            run.choose()
            pid = stop_in(run, wanted, self.large_bytes, self.large_converted_bytes)
            if way == "ESC":
                run.send(ESC)
                os.kill(pid, signal.SIGCONT)
                run.expect(ESC_SHUTDOWN)
                threads = len(os.listdir(f"/proc/{pid}/task"))
                check(threads == 1, f"{threads} threads run while the shutdown screen waits")
                run.send(b"x")
                expected = 0
            else:
                os.kill(pid, getattr(signal, "SIG" + way))
                os.kill(pid, signal.SIGCONT)
                expected = 128 + getattr(signal, "SIG" + way)
            status = run.end()
            check(status == expected, f"exit status {status}, not {expected}")
            self.expect_nothing_lost(run, directory, self.large, ["FILES.BBS", "FILES.LST", "ZORLX.CFG"])
        finally:
            run.close()

    def full_disk_by_size_limit(self, at):
        # The example's intermediate file takes 15,407 bytes and its converted
        # listing under the growing type 17,927.
        limit_kib, digit = (8, b"1") if at == "intermediate file" else (16, b"4")
        directory = self.directory(f"limit-at-{at}".replace(" ", "-"), configuration=GROWING_TYPE)
        run = self.run_in(directory, limit_kib=limit_kib)
        try:
            run.choose(digit=digit)
            run.leave_after_error(61)
            self.expect_nothing_lost(run, directory, EXAMPLE_LISTING, ["FILES.BBS", "FILES.LST", "ZORLX.CFG"])
        finally:
            run.close()

    def full_disk_by_small_file_system(self, at, unshare):
        """The program in a tmpfs of its own, mounted in a mount namespace
        around it: the case's files are moved in before and everything left
        is moved back out after it. The example's files take 7 pages; the
        intermediate file takes 4 more and the converted listing 5."""
        size_kib = 36 if at == "intermediate file" else 52
        directory = self.directory(f"tmpfs-at-{at}".replace(" ", "-"), configuration=GROWING_TYPE)
        mounted = os.path.join(self.work, f"mounted-at-{at}".replace(" ", "-"))
        os.mkdir(mounted)
        wrapper = os.path.join(self.work, f"in-tmpfs-at-{at}".replace(" ", "-"))
        with open(wrapper, "w") as script:
            script.write(
                "#!/bin/bash\n"
                f"exec {unshare} bash -c '\n"
                f'mount -t tmpfs -o size={size_kib}k tmpfs "$0" || exit 97\n'
                'cp -p "$1"/* "$0"/ && rm -f "$1"/*\n'
                'cd "$0" && "$2"; status=$?\n'
                'cp -p "$0"/* "$0"/.[!.]* "$1"/ 2>/dev/null\n'
                "exit $status' " + f'"{mounted}" "{directory}" "{self.zorlx}"\n'
            )
        os.chmod(wrapper, 0o755)
        run = Run(wrapper, directory)
        try:
            run.choose(digit=b"1" if at == "intermediate file" else b"4")
            run.leave_after_error(61)
            self.expect_nothing_lost(run, directory, EXAMPLE_LISTING, ["FILES.BBS", "FILES.LST", "ZORLX.CFG"])
        finally:
            run.close()

    def full_disk_in_tmpfs_or_skip(self, at):
        name = f"a full tmpfs at the {at}"
        unshare = "unshare -m" if os.geteuid() == 0 else "unshare -rm"
        probe = os.path.join(self.work, "mount-probe")
        os.makedirs(probe, exist_ok=True)
        tried = subprocess.run(f'{unshare} mount -t tmpfs -o size=4k tmpfs "{probe}"', shell=True,
                               capture_output=True)
        if tried.returncode != 0:
            self.skip(name, "this machine does not let a tmpfs be mounted: " + tried.stderr.decode().strip())
        else:
            self.case(name, self.full_disk_by_small_file_system, at, unshare)

    def special_file_at(self, kind, companion):
        directory = self.directory(f"{kind}-at-{companion}".replace(" ", "-"))
        target = os.path.join(directory, companion)
        victim = os.path.join(directory, "VICTIM.TXT")
        with open(victim, "wb") as file:
            file.write(b"someone else's file\r\n")
        if companion == "FILES.BBS":
            os.remove(target)
        if kind == "FIFO":
            os.mkfifo(target)
        elif kind == "symbolic link":
            os.symlink("VICTIM.TXT", target)
        else:
            os.link(victim, target)
        run = self.run_in(directory)
        try:
            # The intermediate file is opened before the type menu.
            if companion == "FILES.TMP":
                run.expect(PATH_PROMPT)
                run.send(b"files.lst\r")
            else:
                run.choose()
            replaced = companion == "FILES.BBS" and kind != "FIFO"
            if replaced:
                run.leave_after_completion()
            else:
                run.leave_after_error(75)
            entries = ["FILES.BBS", "FILES.LST", "VICTIM.TXT", "ZORLX.CFG"]
            if companion == "FILES.TMP":
                entries.append("FILES.TMP")
            self.expect_nothing_lost(run, directory, EXAMPLE_LISTING, entries, earlier=companion == "FILES.TMP")
            with open(victim, "rb") as file:
                check(file.read() == b"someone else's file\r\n", "the file behind the name was written")
            if replaced:
                check(not os.path.islink(target) and os.stat(target).st_nlink == 1,
                      "FILES.BBS is not a file of its own")
            else:
                check(kind != "FIFO" or os.path.exists(target), f"the {kind} was removed")
        finally:
            run.close()

    def locked_by_another_program(self, name):
        """Another program holds a file of the conversion with an fcntl
        record lock, as lockf takes it."""
        directory = self.directory(f"record-lock-on-{name}")
        path = os.path.join(directory, name)
        if name == "FILES.TMP":
            with open(path, "wb") as file:
                file.write(b"another program's data\r\n")
        before = digest(path)
        holder = open(path, "r+b")
        fcntl.lockf(holder, fcntl.LOCK_EX)
        run = self.run_in(directory)
        try:
            if name == "FILES.BBS":
                run.choose()
            else:
                run.expect(PATH_PROMPT)
                run.send(b"files.lst\r")
            run.leave_after_error(70)
            check(digest(path) == before, f"{name} changed")
            entries = ["FILES.BBS", "FILES.LST", "ZORLX.CFG"] + (["FILES.TMP"] if name == "FILES.TMP" else [])
            self.expect_nothing_lost(run, directory, EXAMPLE_LISTING, entries)
        finally:
            holder.close()
            run.close()

    def two_runs_on_one_listing(self):
        directory = self.directory("two-runs", self.large, earlier=False)
        first = self.run_in(directory)
        second = None
        try:
            first.choose()
            pid = stop_in(first, "reformatting", self.large_bytes, self.large_converted_bytes)
            intermediate = os.path.join(directory, "FILES.TMP")
            size = os.path.getsize(intermediate)
            with open(intermediate, "rb") as other:
                for lock in (lambda: fcntl.flock(other, fcntl.LOCK_SH | fcntl.LOCK_NB),
                             lambda: fcntl.lockf(other, fcntl.LOCK_SH | fcntl.LOCK_NB)):
                    try:
                        lock()
                        raise CaseFailed("another program could lock the first run's intermediate file")
                    except OSError:
                        pass
            second = self.run_in(directory)
            second.expect(PATH_PROMPT)
            second.send(b"files.lst\r")
            second.leave_after_error(70)
            check(second.modes_restored(), "the second run did not restore the terminal modes")
            check(os.path.getsize(intermediate) == size, "the second run changed the first one's intermediate file")
            os.kill(pid, signal.SIGCONT)
            first.leave_after_completion()
            self.expect_nothing_lost(first, directory, self.large, ["FILES.BBS", "FILES.LST", "ZORLX.CFG"], False)
            if self.large_converted_digest:
                check(digest(os.path.join(directory, "FILES.BBS")) == self.large_converted_digest,
                      "the first run's converted listing differs from an undisturbed run's")
        finally:
            first.close()
            if second:
                second.close()

    def listing_changed_in_pass(self, way, change, wanted):
        directory = self.directory(f"{way}-{change}-in-{wanted}".replace(" ", "-"), self.large, copy=True)
        batch = way == "batch"
        run = BatchRun(self.zorlx, directory) if batch else self.run_in(directory)
        try:
            if not batch:
                run.choose()
            pid = stop_in(run, wanted, self.large_bytes, self.large_converted_bytes)
            change_listing(os.path.join(directory, "FILES.LST"), change)
            os.kill(pid, signal.SIGCONT)
            if batch:
                status, errors = run.end()
                check(status == 1, f"exit status {status}, not 1")
                check(LISTING_CHANGED in errors, f"stderr says {errors!r}")
            else:
                run.leave_after_error(70)
                check(run.modes_restored(), "the terminal modes were not restored")
            check(sorted(os.listdir(directory)) == ENTRIES, f"the directory holds {sorted(os.listdir(directory))}")
            with open(os.path.join(directory, "FILES.BBS"), "rb") as bbs:
                check(bbs.read() == EARLIER, "the earlier FILES.BBS changed")
        finally:
            run.close()

    def fault_signal_in_reformatting(self, way, name):
        directory = self.directory(f"{way}-SIG{name}-in-reformatting", self.large)
        batch = way == "batch"
        run = BatchRun(self.zorlx, directory) if batch else self.run_in(directory)
        try:
            if not batch:
                run.choose()
            pid = stop_in(run, "reformatting", self.large_bytes, self.large_converted_bytes)
            os.kill(pid, getattr(signal, "SIG" + name))
            os.kill(pid, signal.SIGCONT)
            status = run.end()[0] if batch else run.end()
            expected = 128 + getattr(signal, "SIG" + name)
            check(status == expected, f"exit status {status}, not {expected}")
            if batch:
                self.expect_nothing_lost_in_batch(directory, self.large)
            else:
                self.expect_nothing_lost(run, directory, self.large, ENTRIES)
        finally:
            run.close()

    def expect_nothing_lost_in_batch(self, directory, listing, entries=ENTRIES):
        listing_digest = self.large_digest if listing == self.large else digest(EXAMPLE_LISTING)
        check(digest(os.path.join(directory, "FILES.LST")) == listing_digest, "the listing changed")
        left = sorted(os.listdir(directory))
        check(left == sorted(entries), f"the directory holds {left}, not {sorted(entries)}")
        with open(os.path.join(directory, "FILES.BBS"), "rb") as bbs:
            check(bbs.read() == EARLIER, "the earlier FILES.BBS changed")

    def killed_then_run_again(self):
        """SIGKILL, which no program can catch, in the reformatting pass leaves
        the intermediate file and a hidden partial converted listing; the next
        run removes both."""
        directory = self.directory("SIGKILL-then-again", self.large)
        run = BatchRun(self.zorlx, directory)
        try:
            pid = stop_in(run, "reformatting", self.large_bytes, self.large_converted_bytes)
            os.kill(pid, signal.SIGKILL)
            run.end()
            check(any(name.startswith(".FILES.BBS.") for name in os.listdir(directory)),
                  "the killed run left no hidden file to remove")
        finally:
            run.close()
        again = BatchRun(self.zorlx, directory)
        try:
            status, errors = again.end()
            check(status == 0, f"the second run ended with {status}: {errors!r}")
            left = sorted(os.listdir(directory))
            check(left == ENTRIES, f"the directory holds {left}, not {ENTRIES}")
            if self.large_converted_digest:
                check(digest(os.path.join(directory, "FILES.BBS")) == self.large_converted_digest,
                      "the second run's converted listing differs from an undisturbed run's")
        finally:
            again.close()

    def too_few_descriptors(self, way, descriptors):
        """The run either converts or fails saying so, and leaves nothing."""
        directory = self.directory(f"{way}-with-{descriptors}-descriptors")
        if way == "batch":
            run = BatchRun(self.zorlx, directory, descriptors)
            try:
                status, errors = run.end()
            finally:
                run.close()
            check(status == 0 or (status == 1 and TOO_MANY_OPEN_FILES in errors),
                  f"exit status {status}, stderr {errors!r}")
        else:
            run = self.run_in(directory, descriptors=descriptors)
            try:
                run.expect(PATH_PROMPT)
                run.send(b"files.lst\r")
                for awaited, answer in ((TYPE_QUESTION, b"1"), (COMPLETE, None)):
                    run.expect_either(awaited, ERROR_CODE)
                    if run.screen.shows(ERROR_CODE):
                        break
                    if answer:
                        run.send(answer)
                status = 1 if run.screen.shows(ERROR_CODE) else 0
                if status == 0:
                    run.leave_after_completion()
                else:
                    # No handle for an open for reading or for writing.
                    codes = [code for code in (53, 67) if run.screen.shows(error_code_text(code))]
                    check(codes != [], "the error report shows neither code 53 nor 67")
                    run.leave_after_error(codes[0])
                check(run.modes_restored(), "the terminal modes were not restored")
            finally:
                run.close()
        left = sorted(os.listdir(directory))
        check(left == ENTRIES, f"the directory holds {left}, not {ENTRIES}")
        if status != 0:
            with open(os.path.join(directory, "FILES.BBS"), "rb") as bbs:
                check(bbs.read() == EARLIER, "the earlier FILES.BBS changed")

    def run_all(self):
        self.case("whole conversions of a trial and a large listing", self.calibrate_large_listing)
        if self.large is None or self.large_converted_digest is None:
            return
        for way in SIGNALS + ["ESC"]:
            for wanted in PASSES:
                self.case(f"{way} in the {wanted} pass", self.ended_in_pass, way, wanted)
        for at in ("intermediate file", "converted listing"):
            self.case(f"a file size limit at the {at}", self.full_disk_by_size_limit, at)
        for at in ("intermediate file", "converted listing"):
            self.full_disk_in_tmpfs_or_skip(at)
        for companion in ("FILES.TMP", "FILES.BBS"):
            for kind in ("FIFO", "symbolic link", "hard link"):
                self.case(f"a {kind} at {companion}", self.special_file_at, kind, companion)
        for name in ("FILES.LST", "FILES.TMP", "FILES.BBS"):
            self.case(f"a record lock on {name}", self.locked_by_another_program, name)
        self.case("two runs on one listing", self.two_runs_on_one_listing)
        for way in ("interactive", "batch"):
            for change in LISTING_CHANGES:
                for wanted in PASSES[:2]:
                    self.case(f"a listing {change} in the {wanted} pass ({way})", self.listing_changed_in_pass, way,
                              change, wanted)
        for way in ("interactive", "batch"):
            for name in FAULT_SIGNALS:
                self.case(f"SIG{name} in the reformatting pass ({way})", self.fault_signal_in_reformatting, way, name)
        self.case("SIGKILL in the reformatting pass, then another run", self.killed_then_run_again)
        for way, counts in (("batch", range(4, 9)), ("interactive", range(5, 10))):
            for descriptors in counts:
                name = f"{descriptors} file descriptors ({way})"
                if self.sanitized:
                    self.skip(name, "the sanitizers' runtime needs file descriptors of its own")
                else:
                    self.case(name, self.too_few_descriptors, way, descriptors)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("\n\n")[1])
    faults = Faults(os.path.abspath(sys.argv[1]))
    try:
        faults.run_all()
    finally:
        shutil.rmtree(faults.work, ignore_errors=True)
    print(f"fault runs: {faults.passed} passed, {len(faults.failed)} failed, {len(faults.skipped)} skipped")
    sys.exit(1 if faults.failed else 0)


if __name__ == "__main__":
    main()
