"""Runs studrec under callgrind for bench/run and bench/parts: the records
of one input and an empty run beside them, whose instructions, the start and
the end of a run, are taken off."""

import os
import re
import subprocess

import records

# How many records a run under callgrind reads.
RECORDS = 100000


def run(program, input_path, directory, out, options=()):
    """Runs `program` under callgrind in `directory`, standard input from
    `input_path`, standard output to /dev/null; writes its profile to `out`
    and returns the instructions of the whole run."""
    records.clear_store(directory)
    with open(input_path, "rb") as stdin:
        subprocess.run(["valgrind", "--tool=callgrind", "--quiet",
                        "--callgrind-out-file=" + out] + list(options) +
                       [program], stdin=stdin, stdout=subprocess.DEVNULL,
                       cwd=directory, check=True)
    with open(out) as f:
        for line in f:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    raise ValueError("%s holds no total" % out)


def empty_input(directory):
    """An input of no records, for the cost of a run without them."""
    path = os.path.join(directory, "records-none.txt")
    with open(path, "w") as f:
        f.write("0\n")
    return path


def function_name(function):
    """A function's name as callgrind gives it, without its template
    arguments, parameters, return type and clone suffix: "char* f<int>(char*)
    [clone .0]" becomes "f"."""
    kept, depth = [], 0
    function = re.sub(r" \[clone [^]]*\]| const$", "", function)
    for c in function.replace("(anonymous namespace)", "anon"):
        if c in "<(":
            depth += 1
        elif c in ">)" and depth > 0:
            depth -= 1
        elif depth == 0:
            kept.append(c)
    return "".join(kept).strip().split(" ")[-1] or function
