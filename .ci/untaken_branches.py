#!/usr/bin/env python3
"""Lists, file by file, every branch that no run took, from gcovr's JSON
report (the one .ci/coverage writes), with the line's source text; exits 1
when the report counts no line or no branch, so that a coverage run that
measured nothing fails."""
import json
import sys


def main(report_path):
    with open(report_path, encoding="utf-8") as report:
        report = json.load(report)
    lines_total = branches_total = untaken_total = 0
    for entry in sorted(report["files"], key=lambda entry: entry["file"]):
        name = entry["file"]
        with open(name, encoding="utf-8") as source:
            text = source.read().split("\n")
        shown = []
        for line in entry["lines"]:
            if line.get("gcovr/noncode"):
                continue
            lines_total += 1
            branches = [b for b in line["branches"] if not b.get("throw")]
            branches_total += len(branches)
            untaken = sum(1 for b in branches if b["count"] == 0)
            if untaken == 0:
                continue
            untaken_total += untaken
            number = line["line_number"]
            run = (f"line run {line['count']} times" if line["count"]
                   else "line never run")
            shown.append(f"  {number}: {untaken} of {len(branches)} not taken"
                         f" ({run}): {text[number - 1].strip()}")
        if shown:
            print(name)
            print("\n".join(shown))
    print(f"{untaken_total} of {branches_total} branches not taken, "
          f"on {lines_total} lines of code")
    if lines_total == 0 or branches_total == 0:
        print("coverage: no figure: the report counts no line or no branch",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
