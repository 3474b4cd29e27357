#!/usr/bin/env python3
"""Score converted listings against a yardstick of what their lines really are.

    score_listing.py [--total] TRUTH CONVERTED [TRUTH CONVERTED ...]

TRUTH has one line per line of the original listing, fields split by TAB:
    R NAME DESCRIPTION   a file record
    C TEXT               a continuation line of the record above
    c TEXT               a decorative continuation: not scored, not junk
    P                    the second line of a two-line record (in its R)
    A TITLE              an area header
    O                    anything else
CONVERTED is a converted listing (CP437, CR LF): rules of code 205, an area
header between two of them, records "NAME DESCRIPTION", continuation lines
that begin with a blank, "|" or "+".

For each pair it prints the records with the right name and description, the
continuation lines kept after their record, the area titles kept, and the
written lines that are none of these (junk), each as found/total and percent.
"""
import sys

CONTINUATION_STARTS = (" ", "|", "+")


def squash(text):
    return " ".join(text.split())


def continuation_text(line):
    text = line.lstrip(" ")
    if text[:1] in ("|", "+", ":"):
        text = text[1:]
    return squash(text)


def read_truth(path):
    records, areas = [], []
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            fields = line.rstrip("\n").split("\t")
            kind = fields[0]
            if kind == "R":
                records.append({"name": fields[1], "description": squash(fields[2]), "continued": [],
                                "decorative": []})
            elif kind in ("C", "c") and records:
                records[-1]["continued" if kind == "C" else "decorative"].append(continuation_text(fields[1]))
            elif kind == "A":
                areas.append(squash(fields[1]).casefold())
    return records, areas


def read_converted(path):
    with open(path, "rb") as data:
        lines = data.read().decode("cp437").split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    is_rule = [len(line) >= 40 and set(line) == {"\u2550"} for line in lines]
    parts = []  # (kind, line) with kind header, continuation, record
    for i, line in enumerate(lines):
        if is_rule[i]:
            continue
        between_rules = 0 < i < len(lines) - 1 and is_rule[i - 1] and is_rule[i + 1]
        if between_rules:
            parts.append(("header", line))
        elif line.startswith(CONTINUATION_STARTS):
            parts.append(("continuation", line))
        else:
            parts.append(("record", line))
    return parts


def record_fields(line):
    name, _, description = line.partition(" ")
    return name, squash(description)


def match_records(truth_records, parts):
    """Pairs each truth record with the next written record of its name, in
    order; returns the pairs and the indices of the written parts used."""
    written = [i for i, (kind, _) in enumerate(parts) if kind == "record"]
    pairs, used, start = [], set(), 0
    for record in truth_records:
        for k in range(start, min(len(written), start + 200)):
            name, _ = record_fields(parts[written[k]][1])
            if name.casefold() == record["name"].casefold():
                pairs.append((record, written[k]))
                used.add(written[k])
                start = k + 1
                break
    return pairs, used


def score(truth_path, converted_path):
    truth_records, truth_areas = read_truth(truth_path)
    parts = read_converted(converted_path)
    pairs, used = match_records(truth_records, parts)
    right = sum(1 for record, i in pairs if record_fields(parts[i][1])[1] == record["description"])
    continued_total = sum(len(record["continued"]) for record in truth_records)
    continued_kept = 0
    for record, i in pairs:
        expected = list(record["continued"])
        decorative = list(record["decorative"])
        j = i + 1
        while j < len(parts) and parts[j][0] == "continuation":
            text = continuation_text(parts[j][1])
            if text in expected:
                expected.remove(text)
                continued_kept += 1
                used.add(j)
            elif text in decorative or text == "":
                decorative.remove(text) if text in decorative else None
                used.add(j)
            j += 1
    areas_kept, next_area = 0, 0
    for i, (kind, line) in enumerate(parts):
        if kind != "header":
            continue
        header = squash(line).casefold()
        for a in range(next_area, len(truth_areas)):
            if truth_areas[a] in header:
                areas_kept += 1
                used.add(i)
                next_area = a + 1
                break
    junk = len(parts) - len(used)
    return {"records": (right, len(truth_records)), "continuations": (continued_kept, continued_total),
            "areas": (areas_kept, len(truth_areas)), "junk": (junk, len(parts))}


def shown(found, total):
    percent = 100.0 * found / total if total else 100.0
    return f"{found:5}/{total:<5} {percent:5.1f}%"


def main(arguments):
    total = arguments[:1] == ["--total"]
    arguments = arguments[1:] if total else arguments
    if not arguments or len(arguments) % 2:
        sys.exit(__doc__)
    sums = {}
    print(f"{'listing':24} {'records right':>18} {'continuations kept':>18} {'areas kept':>18} {'junk written':>18}")
    for truth_path, converted_path in zip(arguments[::2], arguments[1::2]):
        result = score(truth_path, converted_path)
        print(f"{converted_path.rsplit('/', 1)[-1]:24} " + " ".join(f"{shown(*result[k]):>18}" for k in result))
        for key, (found, count) in result.items():
            sums[key] = (sums.get(key, (0, 0))[0] + found, sums.get(key, (0, 0))[1] + count)
    if total:
        print(f"{'all':24} " + " ".join(f"{shown(*sums[k]):>18}" for k in sums))


if __name__ == "__main__":
    main(sys.argv[1:])
