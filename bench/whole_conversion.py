#!/usr/bin/env python3
"""Time whole conversions of generated listings: zorlx in a pseudo-terminal,
the copy floor, mawk with bench/convert.awk, and the batch conversion
`zorlx convert` where the program has it; print a table of medians.

    bench/whole_conversion.py --zorlx Z --make-listing M --scratch DIR BYTES:RUNS...

For each size a standard listing (seed --seed) is generated into
DIR/standard-BYTES-seedS/FILES.LST, or reused when it is there and newer than
the generator. Each round runs the contenders one after the other. Before
each run the files it writes are removed and what earlier runs wrote is
written out to the disk, so that no run shares the machine with the writing
back of another's output. Every converted listing of zorlx (interactive and
batch) must be byte-identical to the one of convert.awk. All runs find the
listing in the page cache; none waits for its own output to reach the disk.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no cache folder in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zorlx_pty import run_conversion  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# The floor moves the bytes of the three passes with cat, and nothing else:
# the listing read twice (area count, extraction), the intermediate file
# written and read back (REF.TMP holds its real bytes), the converted listing
# written (REF.BBS holds its real bytes).
FLOOR = """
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
    start = time.perf_counter()
    subprocess.run([os.path.abspath(zorlx), "convert", "--type", str(type_digit), "--quiet", "FILES.LST"], cwd=folder,
                   stdin=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def run_floor(folder):
    start = time.perf_counter()
    subprocess.run(["bash", "-euc", FLOOR], cwd=folder, check=True)
    return time.perf_counter() - start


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
    with open(path, "rb") as file:
        while block := file.read(1 << 24):
            count += block.count(b"\r\n")
    return count


def prepare(args, size):
    """The folder holding the listing of size bytes, ZORLX.CFG and the references."""
    folder = os.path.join(args.scratch, f"standard-{size}-seed{args.seed}")
    listing = os.path.join(folder, "FILES.LST")
    os.makedirs(folder, exist_ok=True)
    if not (newer(listing, args.make_listing) and os.path.getsize(listing) == size):
        print(f"generating {listing}", file=sys.stderr)
        subprocess.run([args.make_listing, "--layout", "standard", "--bytes", str(size), "--seed", str(args.seed),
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


def measure(args, size, runs):
    folder, fields = prepare(args, size)
    times = {"zorlx": [], "floor": [], "awk": []}
    if args.batch:
        times["batch"] = []
    peaks = []
    for run in range(1, runs + 1):
        remove(folder, "FILES.BBS", "FILES.TMP")
        seconds, peak = run_conversion(args.zorlx, folder, "FILES.LST", args.type)
        check_converted(folder)
        times["zorlx"].append(seconds)
        peaks.append(peak)
        remove(folder, "FLOOR.BBS", "FLOOR.TMP")
        times["floor"].append(run_floor(folder))
        remove(folder, "AWK.BBS")
        times["awk"].append(run_awk(fields, folder, "AWK.BBS"))
        if args.batch:
            remove(folder, "FILES.BBS", "FILES.TMP")
            times["batch"].append(run_batch(args.zorlx, folder, args.type))
            check_converted(folder)
        print(f"{size / 1e6:g} MB run {run}/{runs}: " + ", ".join(f"{name} {values[-1]:.3f} s"
              for name, values in times.items()) + f", zorlx peak RSS {peak / 1024:.1f} MiB", file=sys.stderr)
    sizes = {name: os.path.getsize(os.path.join(folder, name)) for name in ("REF.TMP", "REF.BBS")}
    return {name: statistics.median(values) for name, values in times.items()}, max(peaks), sizes


def size_label(size):
    return f"{size / 1e9:g} GB" if size >= 1e9 else f"{size / 1e6:g} MB"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--zorlx", required=True)
    parser.add_argument("--make-listing", required=True)
    parser.add_argument("--scratch", required=True)
    parser.add_argument("--config", default=os.path.join(HERE, "..", "examples", "ZORLX.CFG"))
    parser.add_argument("--type", type=int, default=1)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("sizes", nargs="+", metavar="BYTES:RUNS")
    args = parser.parse_args()
    args.batch = has_batch(args.zorlx)

    rows = []
    for item in args.sizes:
        size, runs = (int(part) for part in item.split(":"))
        medians, peak, sizes = measure(args, size, runs)
        rows.append((size, runs, medians, peak, sizes))

    print(f"Whole conversion, standard listing, type {args.type} of ZORLX.CFG, seed {args.seed}; "
          "median of the runs, MB = 10^6 bytes of listing.")
    print("floor: cat reads the listing twice, writes the real intermediate file and reads it back, and writes "
          "the converted listing (file to file cat copies with copy_file_range).")
    print()
    if args.batch:
        print("batch: `zorlx convert --type N --quiet FILES.LST`, no terminal.")
    contenders = ("zorlx", "floor", "awk") + (("batch",) if args.batch else ())
    batch_heads = " zorlx convert | convert/floor |" if args.batch else ""
    print("| listing | runs | zorlx | floor | mawk | zorlx/floor | mawk/zorlx | zorlx peak RSS |" + batch_heads)
    print("|---:" * (8 + 2 * args.batch) + "|")
    for size, runs, medians, peak, sizes in rows:
        cells = [f"{medians[name]:.3f} s ({size / 1e6 / medians[name]:.0f} MB/s)" for name in contenders]
        batch_cells = f" {cells[3]} | {medians['batch'] / medians['floor']:.1f} |" if args.batch else ""
        print(f"| {size_label(size)} | {runs} | " + " | ".join(cells[:3]) +
              f" | {medians['zorlx'] / medians['floor']:.1f} | {medians['awk'] / medians['zorlx']:.2f} |"
              f" {peak / 1024:.1f} MiB |" + batch_cells)
    print()
    for size, _, _, _, sizes in rows:
        print(f"{size_label(size)}: intermediate file {sizes['REF.TMP']} bytes, converted listing "
              f"{sizes['REF.BBS']} bytes")


if __name__ == "__main__":
    main()
