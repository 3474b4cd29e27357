#!/usr/bin/env python3
"""Time the batch conversion with the richer types of a types file and with
`--type auto` against a six-line type of ZORLX.CFG on the same generated
listing; print a table of medians and of the ratios to the six-line type.

    bench/rich_types.py --zorlx Z --make-listing M --scratch DIR [--cpus all|LIST] BYTES:RUNS...

The six-line type converts the standard listing (seed --seed) as generated,
its names padded to one dot column; the others convert the same listing with
its names unpadded (`NAME.EXT`), the form a richer type is for, as
DIR/rich-BYTES-seedS/UNPAD.LST. Each round runs the contenders in a shuffled
order; before each run its converted listing is removed and what earlier runs
wrote is written out to the disk. Every run of a contender must give the bytes
of its first run. The peak RSS is the largest of any run.
"""

import argparse
import hashlib
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no cache folder in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from whole_conversion import cpu_list, newer, remove, size_label  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# Two richer types of the standard listing's form: the name the first word,
# the size and date left out, captions and rules ignored, continuations
# indented; the first also tells its area headers by their marker. What
# both declare after their names:
RICH_BODY = """\
name_column = 0
extension = "required"
fields = ["size", "date"]
description_column = 0
ignore = ["Filename", "---"]

[type.continuation]
indent = 20
prefix = "|"
column = 0
"""

RICH_TYPES = f"""\
[[type]]
name = "Rich marker"
{RICH_BODY}
[[type.header]]
form = "anywhere"
text = "File Area"

[[type]]
name = "Rich plain"
{RICH_BODY}"""

# The contenders: the type given to `zorlx convert` and the listing it converts.
CONTENDERS = {
    "six-line": ("1", "FILES.LST"),
    "rich marker": ("Rich marker", "UNPAD.LST"),
    "rich plain": ("Rich plain", "UNPAD.LST"),
    "auto": ("auto", "UNPAD.LST"),
}

PADDED_NAME = re.compile(rb"^ ([A-Z0-9_$!-]+) +\.([A-Z0-9]+)", re.MULTILINE)


def unpad(source, target):
    """Write the listing with each padded name (` NAME    .EXT`) closed up."""
    with open(source, "rb") as listing, open(target + ".part", "wb") as unpadded:
        while block := listing.read(1 << 24):
            block += listing.readline()  # whole lines only
            unpadded.write(PADDED_NAME.sub(rb" \1.\2", block))
    os.replace(target + ".part", target)


def prepare(args, size):
    """The folder holding both listings, ZORLX.CFG and ZORLX.TOML."""
    folder = os.path.join(args.scratch, f"rich-{size}-seed{args.seed}")
    listing = os.path.join(folder, "FILES.LST")
    unpadded = os.path.join(folder, "UNPAD.LST")
    os.makedirs(folder, exist_ok=True)
    if not (newer(listing, args.make_listing) and os.path.getsize(listing) == size):
        print(f"generating {listing}", file=sys.stderr)
        subprocess.run([args.make_listing, "--layout", "standard", "--bytes", str(size), "--seed", str(args.seed),
                        listing + ".part"], check=True)
        os.replace(listing + ".part", listing)
    if not newer(unpadded, listing):
        unpad(listing, unpadded)
    shutil.copy2(os.path.join(HERE, "..", "examples", "ZORLX.CFG"), os.path.join(folder, "ZORLX.CFG"))
    with open(os.path.join(folder, "ZORLX.TOML"), "w", encoding="ascii") as types:
        types.write(RICH_TYPES)
    return folder


def converted_name(listing):
    return listing[: -len(".LST")] + ".BBS"


def digest(path):
    with open(path, "rb") as file:
        return hashlib.file_digest(file, "sha256").hexdigest()


def run(zorlx, folder, type_name, listing):
    """Convert in folder; the seconds it took and the peak RSS in KiB. GNU
    time tells the peak: a child's own ru_maxrss seen from here would count
    this process's memory, which the child had before it started zorlx."""
    peak_file = os.path.join(folder, "PEAK.KIB")
    start = time.perf_counter()
    converted = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_file, os.path.abspath(zorlx), "convert",
                                "--type", type_name, "--quiet", listing],
                               cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    if converted.returncode != 0:
        sys.exit(f"FAILED: zorlx convert --type '{type_name}' {listing} in {folder}")
    with open(peak_file, encoding="ascii") as peak:
        return seconds, int(peak.read().split()[-1])


class Row:
    """One size and set of CPUs, and each contender's times."""

    def __init__(self, args, size, runs, cpus):
        self.args, self.size, self.runs, self.cpus = args, size, runs, cpus
        self.folder = prepare(args, size)
        self.times = {name: [] for name in CONTENDERS}
        self.digests = {}
        self.peak = 0

    def run(self, name):
        type_name, listing = CONTENDERS[name]
        remove(self.folder, converted_name(listing))
        seconds, peak = run(self.args.zorlx, self.folder, type_name, listing)
        converted = digest(os.path.join(self.folder, converted_name(listing)))
        if self.digests.setdefault(name, converted) != converted:
            sys.exit(f"FAILED: {name} gave other bytes than in its first run")
        self.times[name].append(seconds)
        self.peak = max(self.peak, peak)

    def measure(self, shuffle):
        saved = os.sched_getaffinity(0)
        if self.cpus != "all":
            os.sched_setaffinity(0, cpu_list(self.cpus))
        try:
            for round_number in range(1, self.runs + 1):
                order = list(CONTENDERS)
                shuffle.shuffle(order)
                for name in order:
                    self.run(name)
                print(f"{size_label(self.size)} cpus {self.cpus} round {round_number}/{self.runs}: " +
                      ", ".join(f"{name} {self.times[name][-1]:.3f} s" for name in order), file=sys.stderr)
        finally:
            os.sched_setaffinity(0, saved)
        self.medians = {name: statistics.median(values) for name, values in self.times.items()}

    def cells(self):
        base = self.medians["six-line"]
        return ([size_label(self.size), self.cpus, str(self.runs)] +
                [f"{self.medians[name]:.3f} s" for name in CONTENDERS] +
                [f"{self.medians[name] / base:.2f}" for name in CONTENDERS if name != "six-line"] +
                [f"{self.peak / 1024:.1f} MiB"])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--zorlx", required=True)
    parser.add_argument("--make-listing", required=True)
    parser.add_argument("--scratch", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--cpus", action="append", help="all, or a taskset list such as 0,1")
    parser.add_argument("sizes", nargs="+", metavar="BYTES:RUNS")
    args = parser.parse_args()
    shuffle = random.Random(args.seed)
    rows = []
    for item in args.sizes:
        size, runs = (int(part) for part in item.split(":"))
        for cpus in args.cpus or ["all"]:
            row = Row(args, size, runs, cpus)
            row.measure(shuffle)
            rows.append(row)

    print(f"Batch conversion (`zorlx convert --type T --quiet`), standard listing of seed {args.seed}; median of "
          "the rounds, contenders in a shuffled order in each round.")
    print("six-line: type 1 of examples/ZORLX.CFG on the listing as generated. The others on the same listing "
          "with its names unpadded: the types \"Rich marker\" (headers told by \"File Area\") and \"Rich plain\" "
          "(no header rule) of bench/rich_types.py, and `--type auto`.")
    print()
    others = [name for name in CONTENDERS if name != "six-line"]
    heads = ["listing", "CPUs", "rounds"] + list(CONTENDERS) + [f"{name}/six-line" for name in others] + [
        "peak RSS"]
    print("| " + " | ".join(heads) + " |")
    print("|" + "---|" * 2 + "---:|" * (len(heads) - 2))
    for row in rows:
        print("| " + " | ".join(row.cells()) + " |")


if __name__ == "__main__":
    main()
