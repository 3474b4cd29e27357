#!/usr/bin/env python3
"""The real program in a pseudo-terminal smaller than 80x25, one that answers
the standard resize request (CSI 8 ; rows ; cols t) as xterm does, by taking
the size asked for, and one that ignores it.

    tests/e2e/resizing_terminal.py ZORLX

A terminal that answers must be asked for 25 rows (and 80 columns where it
has fewer), show the title screen, and be asked for its earlier size once the
program ends. One that ignores the request must be refused, with nothing
drawn, and told how to get 25 rows. Ends with status 1 when a case fails.
"""

import fcntl
import os
import re
import struct
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
from zorlx_pty import ESC, PATH_PROMPT, screen_text, start_program  # noqa: E402  the benchmarks' pseudo-terminal

SHUTDOWN = screen_text("ESC key was pressed!")


def resize_request(rows, columns):
    return b"\x1b[8;%d;%dt" % (rows, columns)


def set_size(fd, rows, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def wait_for_end(pid, terminal):
    deadline = time.monotonic() + 10
    while not terminal.closed:
        if time.monotonic() > deadline:
            raise RuntimeError("the program did not end")
        terminal.read(0.05)
    _, status = os.waitpid(pid, 0)
    os.close(terminal.fd)
    return os.waitstatus_to_exitcode(status)


def answered(zorlx, directory, rows, columns):
    """The terminal takes the size asked for; the program runs and asks for
    the earlier size at its end."""
    wanted = (max(rows, 25), max(columns, 80))
    pid, terminal = start_program(zorlx, directory, rows, columns)
    terminal.expect(re.compile(re.escape(resize_request(*wanted))), 0, 10)
    set_size(terminal.fd, *wanted)
    terminal.expect(PATH_PROMPT, 0, 10)
    terminal.send(ESC)
    terminal.expect(SHUTDOWN, 0, 10)
    shutdown = len(terminal.output)
    terminal.send(b" ")
    status = wait_for_end(pid, terminal)
    if status != 0:
        return f"exit status {status}, not 0"
    if resize_request(rows, columns) not in terminal.output[shutdown:]:
        return f"the earlier size was not asked for at the end: {bytes(terminal.output[shutdown:])[-200:]!r}"
    return None


def ignored(zorlx, directory, rows, columns):
    """The terminal keeps its size; the program is refused with what to do."""
    pid, terminal = start_program(zorlx, directory, rows, columns)
    started = time.monotonic()
    status = wait_for_end(pid, terminal)
    waited = time.monotonic() - started
    output = bytes(terminal.output)
    hint = b"80 by 25 are needed: make it larger, for instance with 'resize -s %d %d'" % (max(rows, 25), max(columns, 80))
    if status != 1:
        return f"exit status {status}, not 1"
    if not output.startswith(resize_request(max(rows, 25), max(columns, 80))):
        return f"no resize request before the refusal: {output[:100]!r}"
    if hint not in output.replace(b"\r\n", b" "):
        return f"the refusal does not say how to get 25 rows: {output!r}"
    if PATH_PROMPT.search(output):
        return "the refused program drew its screen"
    if waited > 3:
        return f"the refusal took {waited:.1f} s"
    return None


CASES = [
    (answered, 24, 80),
    (answered, 30, 79),
    (answered, 24, 100),
    (ignored, 24, 80),
]


def main():
    zorlx = os.path.abspath(sys.argv[1])
    failed = 0
    with tempfile.TemporaryDirectory(prefix="zorlx-resize.") as directory:
        for case, rows, columns in CASES:
            try:
                fault = case(zorlx, directory, rows, columns)
            except RuntimeError as error:
                fault = str(error)
            print(f"{'FAIL' if fault else 'ok'}  {case.__name__} at {columns}x{rows}{': ' + fault if fault else ''}")
            failed += fault is not None
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
