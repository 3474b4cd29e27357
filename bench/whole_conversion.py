#!/usr/bin/env python3
"""Time whole conversions of generated listings: zorlx in a pseudo-terminal,
the batch conversion `zorlx convert` where the program has it, the two copy
floors and mawk with bench/convert.awk; print a table of medians.

    bench/whole_conversion.py --zorlx Z --make-listing M --copy-floor F --scratch DIR
        [--layout standard|records]... [--cpus all|LIST]... [--replacing no|yes]... BYTES:RUNS...

Every combination of size, layout, set of CPUs (the whole benchmark bound to
them, as taskset does) and replacing (whether a converted listing from the
run before is there to be replaced, as in a nightly run) is one row. For each
size and layout a listing (seed --seed) is generated into
DIR/LAYOUT-BYTES-seedS/FILES.LST, or reused when it is there and newer than
the generator. Each round runs the contenders in a shuffled order. Before each
run the files it writes are removed (unless they are to be replaced) and what
earlier runs wrote is written out to the disk, so that no run shares the
machine with the writing back of another's output. Every converted listing of
zorlx (interactive and batch) must be byte-identical to the one of
convert.awk. All runs find the listing in the page cache; none waits for its
own output to reach the disk.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no cache folder in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zorlx_pty import run_conversion  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# The shell floor moves the bytes of the three passes with cat, and nothing
# else: the listing read twice (area count, extraction), the intermediate file
# written and read back (REF.TMP holds its real bytes), the converted listing
# written (REF.BBS holds its real bytes). It pays for seven process starts and
# cat's file-to-file copies; the tight floor (bench/tools/copy_floor.cpp) moves
# the same bytes in one process with 64 KiB reads and writes.
SHELL_FLOOR = """
cat FILES.LST >/dev/null
cat FILES.LST >/dev/null
cat REF.TMP >FLOOR.TMP
cat FLOOR.TMP >/dev/null
cat REF.BBS >FLOOR.BBS
rm FLOOR.TMP
"""


def listing_type(config, number):
    """The six fields of entry number of a ZORLX.CFG with plain integers."""
    with open(config, "rb") as file:
        lines = [line for line in file.read().decode("latin-1").split("\r\n") if not line.startswith(";")]
    name, dot, name_column, description, marker_length, marker = lines[6 * (number - 1) : 6 * number]
    return {"dotColumn": int(dot), "nameColumn": int(name_column), "descriptionColumn": int(description),
            "markerLength": int(marker_length), "marker": marker}


def awk_command(fields, listing, intermediate=False):
    command = ["mawk", "-f", os.path.join(HERE, "convert.awk")]
    for name, value in fields.items():
        command += ["-v", f"{name}={value}"]
    if intermediate:
        command += ["-v", "intermediate=1"]
    return command + [listing]


def run_awk(fields, folder, out, intermediate=False):
    """Run convert.awk on the listing of folder into out; the seconds it took."""
    env = dict(os.environ, LC_ALL="C")
    with open(os.path.join(folder, out), "wb") as output:
        start = time.perf_counter()
        subprocess.run(awk_command(fields, "FILES.LST", intermediate), cwd=folder, stdout=output, env=env, check=True)
        return time.perf_counter() - start


def has_batch(zorlx):
    """Whether this zorlx has the batch conversion."""
    return subprocess.run([zorlx, "convert", "--help"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          stdin=subprocess.DEVNULL).returncode == 0


def run_batch(zorlx, folder, type_digit):
    """Convert the listing of folder with `zorlx convert`; the seconds it took."""
    return timed([os.path.abspath(zorlx), "convert", "--type", str(type_digit), "--quiet", "FILES.LST"], folder)


def timed(command, folder):
    """Run command in folder; the seconds it took."""
    start = time.perf_counter()
    subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def run_shell_floor(folder):
    return timed(["bash", "-euc", SHELL_FLOOR], folder)


def run_tight_floor(copy_floor, folder, sizes):
    return timed([os.path.abspath(copy_floor), "FILES.LST", str(sizes["REF.TMP"]), str(sizes["REF.BBS"]),
                  "TIGHT.TMP", "TIGHT.BBS"], folder)


def remove(folder, *names):
    """Remove the files a contender writes, and write out to the disk what
    earlier runs left waiting."""
    for name in names:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            os.remove(path)
    os.sync()


def newer(path, *sources):
    """Whether path exists and is newer than every source."""
    return os.path.exists(path) and all(os.path.getmtime(path) > os.path.getmtime(source) for source in sources)


def same_bytes(folder, first, second):
    return subprocess.run(["cmp", "-s", first, second], cwd=folder).returncode == 0


def count_lines(path):
    count = 0
    last = b""
    with open(path, "rb") as file:
        while block := file.read(1 << 24):
            # A CR LF may be split between two blocks.
            count += block.count(b"\r\n") + (last == b"\r" and block.startswith(b"\n"))
            last = block[-1:]
    return count


def prepare(args, size, layout):
    """The folder holding the listing of size bytes, ZORLX.CFG and the references."""
    folder = os.path.join(args.scratch, f"{layout}-{size}-seed{args.seed}")
    listing = os.path.join(folder, "FILES.LST")
    os.makedirs(folder, exist_ok=True)
    if not (newer(listing, args.make_listing) and os.path.getsize(listing) == size):
        print(f"generating {listing}", file=sys.stderr)
        subprocess.run([args.make_listing, "--layout", layout, "--bytes", str(size), "--seed", str(args.seed),
                        listing + ".part"], check=True)
        os.replace(listing + ".part", listing)
    config = os.path.join(folder, "ZORLX.CFG")
    shutil.copy2(args.config, config)
    fields = listing_type(config, args.type)
    for name, intermediate in (("REF.TMP", True), ("REF.BBS", False)):
        path = os.path.join(folder, name)
        if not newer(path, listing, config, os.path.join(HERE, "convert.awk")):
            run_awk(fields, folder, name + ".part", intermediate)
            os.replace(path + ".part", path)
    # The converted listing has one line per intermediate line.
    if count_lines(os.path.join(folder, "REF.TMP")) != count_lines(os.path.join(folder, "REF.BBS")):
        sys.exit(f"convert.awk: the intermediate and converted listings of {folder} differ in lines")
    return folder, fields


def check_converted(folder):
    if not same_bytes(folder, "FILES.BBS", "REF.BBS"):
        sys.exit(f"FAILED: zorlx's {folder}/FILES.BBS differs from convert.awk's REF.BBS")


class Row:
    """One combination of the grid and the contenders' times in it."""

    def __init__(self, args, size, runs, layout, cpus, replacing):
        self.args, self.size, self.runs, self.layout, self.cpus, self.replacing = (
            args, size, runs, layout, cpus, replacing)
        self.folder, self.fields = prepare(args, size, layout)
        self.sizes = {name: os.path.getsize(os.path.join(self.folder, name)) for name in ("REF.TMP", "REF.BBS")}
        self.times = {name: [] for name in self.contenders()}
        self.peaks = []

    def contenders(self):
        return ("zorlx",) + (("batch",) if self.args.batch else ()) + ("tight", "shell", "awk")

    def fresh(self, *written):
        """Remove what a contender writes (a converted listing is kept where
        it is to be replaced), and write out what earlier runs left waiting."""
        remove(self.folder, *(name for name in written if not (self.replacing and name.endswith(".BBS"))))

    def run(self, contender):
        args, folder = self.args, self.folder
        if contender == "zorlx":
            self.fresh("FILES.BBS", "FILES.TMP")
            seconds, peak = run_conversion(args.zorlx, folder, "FILES.LST", args.type)
            self.peaks.append(peak)
            check_converted(folder)
        elif contender == "batch":
            self.fresh("FILES.BBS", "FILES.TMP")
            seconds = run_batch(args.zorlx, folder, args.type)
            check_converted(folder)
        elif contender == "tight":
            self.fresh("TIGHT.BBS", "TIGHT.TMP")
            seconds = run_tight_floor(args.copy_floor, folder, self.sizes)
        elif contender == "shell":
            self.fresh("FLOOR.BBS", "FLOOR.TMP")
            seconds = run_shell_floor(folder)
        else:
            self.fresh("AWK.BBS")
            seconds = run_awk(self.fields, folder, "AWK.BBS")
        self.times[contender].append(seconds)

    def measure(self, shuffle):
        if self.replacing:  # what the first run of each contender replaces
            for name in ("FILES.BBS", "TIGHT.BBS", "FLOOR.BBS", "AWK.BBS"):
                shutil.copyfile(os.path.join(self.folder, "REF.BBS"), os.path.join(self.folder, name))
        saved = os.sched_getaffinity(0)
        if self.cpus != "all":
            os.sched_setaffinity(0, cpu_list(self.cpus))
        try:
            for round_number in range(1, self.runs + 1):
                order = list(self.contenders())
                shuffle.shuffle(order)
                for contender in order:
                    self.run(contender)
                print(f"{self.label()} round {round_number}/{self.runs}: " + ", ".join(
                    f"{name} {self.times[name][-1]:.3f} s" for name in order) +
                    f", zorlx peak RSS {self.peaks[-1] / 1024:.1f} MiB", file=sys.stderr)
        finally:
            os.sched_setaffinity(0, saved)
        self.medians = {name: statistics.median(values) for name, values in self.times.items()}

    def label(self):
        return f"{size_label(self.size)} {self.layout} cpus {self.cpus} replacing {self.replacing}"

    def cells(self):
        medians = self.medians
        tight = medians["tight"]
        timed_cells = [f"{medians[name]:.3f} s" for name in self.contenders()]
        interactive = [f"{medians['zorlx'] / tight:.2f}"]
        batch = [f"{medians['batch'] / tight:.2f}", f"{medians['batch'] / medians['shell']:.2f}",
                 f"{medians['awk'] / medians['batch']:.1f}"] if self.args.batch else []
        return ([size_label(self.size), self.layout, "all" if self.cpus == "all" else self.cpus,
                 "yes" if self.replacing else "no", str(self.runs)] + timed_cells + interactive + batch +
                [f"{medians['awk'] / medians['zorlx']:.1f}", f"{max(self.peaks) / 1024:.1f} MiB"])


def cpu_list(text):
    """The CPUs of a taskset list such as 0,1 or 0-3."""
    cpus = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        cpus.update(range(int(first), int(last or first) + 1))
    return cpus


def size_label(size):
    return f"{size / 1e9:g} GB" if size >= 1e9 else f"{size / 1e6:g} MB"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--zorlx", required=True)
    parser.add_argument("--make-listing", required=True)
    parser.add_argument("--copy-floor", required=True)
    parser.add_argument("--scratch", required=True)
    parser.add_argument("--config", default=os.path.join(HERE, "..", "examples", "ZORLX.CFG"))
    parser.add_argument("--type", type=int, default=1)
    parser.add_argument("--seed", type=int, default=1)
    # Each of the grid's options may be given more than once.
    parser.add_argument("--layout", action="append", choices=["standard", "records"])
    parser.add_argument("--cpus", action="append", help="all, or a taskset list such as 0,1")
    parser.add_argument("--replacing", action="append", choices=["no", "yes"])
    parser.add_argument("sizes", nargs="+", metavar="BYTES:RUNS")
    args = parser.parse_args()
    args.layout, args.cpus, args.replacing = args.layout or ["standard"], args.cpus or ["all"], args.replacing or ["no"]
    args.batch = has_batch(args.zorlx)

    shuffle = random.Random(args.seed)
    rows = []
    for item in args.sizes:
        size, runs = (int(part) for part in item.split(":"))
        for layout in args.layout:
            for cpus in args.cpus:
                for replacing in args.replacing:
                    row = Row(args, size, runs, layout, cpus, replacing == "yes")
                    row.measure(shuffle)
                    rows.append(row)

    print(f"Whole conversion, type {args.type} of ZORLX.CFG, seed {args.seed}; median of the rounds, "
          "MB = 10^6 bytes of listing; contenders in a shuffled order in each round.")
    print("zorlx: the interactive conversion in an 80x25 pseudo-terminal, from the type's digit to "
          "\"Compilation complete!\".")
    if args.batch:
        print("batch: `zorlx convert --type N --quiet FILES.LST`, no terminal.")
    print("tight: bench/tools/copy_floor, the same data motion in one process with 64 KiB reads and writes. "
          "shell: cat reads the listing twice, writes the real intermediate file and reads it back, and writes "
          "the converted listing (seven processes, file to file copies with copy_file_range).")
    print("replacing: a converted listing of the run before is there to be replaced (the nightly case).")
    print()
    heads = ["listing", "layout", "CPUs", "replacing", "rounds"] + [
        {"zorlx": "zorlx", "batch": "batch", "tight": "tight floor", "shell": "shell floor", "awk": "mawk"}[name]
        for name in rows[0].contenders()] + ["zorlx/tight"] + (
        ["batch/tight", "batch/shell", "mawk/batch"] if args.batch else []) + ["mawk/zorlx", "zorlx peak RSS"]
    print("| " + " | ".join(heads) + " |")
    print("|" + "---|" * 4 + "---:|" * (len(heads) - 4))
    for row in rows:
        print("| " + " | ".join(row.cells()) + " |")
    print()
    for row in rows:
        if row.cpus == args.cpus[0] and row.replacing == (args.replacing[0] == "yes"):
            print(f"{size_label(row.size)} {row.layout}: intermediate file {row.sizes['REF.TMP']} bytes, "
                  f"converted listing {row.sizes['REF.BBS']} bytes")


if __name__ == "__main__":
    main()
