#!/usr/bin/env python3
"""Run zorlx on one listing in an 80x25 pseudo-terminal, typing as a user does,
and report how long the conversion took and the program's peak resident memory.

    bench/zorlx_pty.py ZORLX DIRECTORY LISTING TYPE

The program starts in DIRECTORY, which must hold LISTING and ZORLX.CFG. The
driver types LISTING and Enter at the path prompt and, once the type menu is
on screen, the digit TYPE; it answers the completion report with two keys,
leaves through ESC and the shutdown screen, and leaves the converted listing
(LISTING with the extension BBS) in DIRECTORY.

The time runs from the moment the digit is written to the pseudo-terminal to
the moment "Compilation complete!" arrives on it. The screen is sent as the
cells that changed, so the blank between the two words (a cell that was blank
already) comes as a cursor move: the two words are matched with any cursor
moves and attribute changes between them. Both come in the one write that
the program makes when it starts waiting for the report's key, right after
writing the text. Output is read all the time, so the program never waits on
the terminal.
"""

import fcntl
import os
import pty
import re
import select
import struct
import sys
import termios
import time

ROWS, COLUMNS = 25, 80
ESC = b"\x1b"
# What may stand between two words of a text on the screen: blanks, cursor
# moves, attribute changes and character-set switches.
GAP = rb"(?:\x1b\[[0-9;?]*[A-Za-z]|\x1b[()][0B]|[\x0e\x0f ])+"


def screen_text(text):
    """A pattern for text as the screen sends it."""
    return re.compile(GAP.join(re.escape(word.encode()) for word in text.split()))


PATH_PROMPT = screen_text("What is the complete path & filename?")
TYPE_QUESTION = screen_text("Which type of File Listing do you have?")
COMPLETE = screen_text("Compilation complete!")
REPORT = screen_text("records were included in")


class Terminal:
    """The controlling side of the pseudo-terminal, read continuously."""

    def __init__(self, fd):
        self.fd = fd
        self.output = bytearray()
        self.closed = False

    def read(self, timeout):
        """Read what is there within timeout; the time it arrived, or None."""
        if self.closed or not select.select([self.fd], [], [], timeout)[0]:
            return None
        try:
            chunk = os.read(self.fd, 1 << 16)
        except OSError:  # the program has ended and closed its side
            chunk = b""
        arrived = time.perf_counter()
        self.closed = not chunk
        self.output += chunk
        return arrived

    def send(self, keys):
        os.write(self.fd, keys)
        return time.perf_counter()

    def expect(self, pattern, start, timeout):
        """Read until pattern shows in the output from start; when it arrived."""
        deadline = time.perf_counter() + timeout
        arrived = time.perf_counter()
        scanned = start
        while not pattern.search(self.output, max(start, scanned - 256)):
            scanned = len(self.output)
            if self.closed or time.perf_counter() > deadline:
                tail = bytes(self.output[-2000:])
                raise RuntimeError(f"zorlx never showed {pattern.pattern!r}; last output: {tail!r}")
            arrived = self.read(0.05) or arrived
        return arrived

    def settle(self, quiet, timeout):
        """Read until output came and then stopped for quiet seconds."""
        deadline = time.perf_counter() + timeout
        start = len(self.output)
        last = None
        while time.perf_counter() < deadline and not self.closed:
            if self.read(0.02) is not None:
                last = time.perf_counter()
            elif last is not None and len(self.output) > start and time.perf_counter() - last >= quiet:
                return


def start_program(zorlx, directory, rows=ROWS, columns=COLUMNS):
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.chdir(directory)
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
            env = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_CTYPE", "LINES", "COLUMNS")}
            env.update(TERM="xterm-256color", LANG="C.UTF-8")
            os.execve(zorlx, [zorlx], env)
        finally:
            os._exit(127)
    return pid, Terminal(fd)


def convert(terminal, listing, type_digit, timeout):
    """From the title screen to "Compilation complete!"; the seconds it took."""
    terminal.expect(PATH_PROMPT, 0, 30)
    mark = len(terminal.output)
    terminal.send(listing.encode() + b"\r")
    terminal.expect(TYPE_QUESTION, mark, 30)
    mark = len(terminal.output)
    typed = terminal.send(str(type_digit).encode())
    return terminal.expect(COMPLETE, mark, timeout) - typed


def leave(terminal):
    """Through the report back to the title screen, then out through ESC."""
    for shown in (REPORT, PATH_PROMPT):
        mark = len(terminal.output)
        terminal.send(b" ")
        terminal.expect(shown, mark, 30)
    terminal.send(ESC)
    terminal.settle(0.3, 30)  # the shutdown screen, once ESC is told from a key sequence
    terminal.send(b" ")
    deadline = time.perf_counter() + 30
    while not terminal.closed:
        if time.perf_counter() > deadline:
            raise RuntimeError("zorlx did not end after the shutdown screen")
        terminal.read(0.05)


def peak_resident_kib(pid):
    """The program's own peak resident memory so far. (The child's ru_maxrss
    would also count the Python process it was forked from before the exec.)"""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM in /proc status")


def run_conversion(zorlx, directory, listing, type_digit, timeout=3600):
    """Convert listing in directory with zorlx; (seconds, peak RSS in KiB)."""
    pid, terminal = start_program(os.path.abspath(zorlx), directory)
    try:
        seconds = convert(terminal, listing, type_digit, timeout)
        peak = peak_resident_kib(pid)
        leave(terminal)
    except BaseException:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        raise
    _, status = os.waitpid(pid, 0)
    os.close(terminal.fd)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise RuntimeError(f"zorlx ended with wait status {status}")
    return seconds, peak


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__.split("\n\n")[1])
    zorlx, directory, listing, type_digit = sys.argv[1:]
    seconds, peak = run_conversion(zorlx, directory, listing, int(type_digit))
    print(f"seconds={seconds:.3f} peak_rss_kib={peak}")


if __name__ == "__main__":
    main()
