# ===- exit_statuses.py - The exit statuses, alike in three places --------===#
#
# Compares the three places that list btor2-bmc's exit statuses: the table
# they are made from (ExitStatus.def), the help text the tool prints, and
# the README's table, whose code spans are read as plain text. Prints what
# differs and exits 1, or prints "N exit statuses agree".
#
#   exit-statuses.py EXITSTATUS_DEF README HELP_TEXT
#
# ===----------------------------------------------------------------------===#

import re
import sys


def from_def(path):
    text = open(path).read()
    statuses = {}
    for m in re.finditer(r'^BTOR2_BMC_EXIT\((\w+), (\d+),((?:\s*"[^"]*")+)\)',
                         text, re.M):
        meaning = "".join(re.findall(r'"([^"]*)"', m.group(3)))
        statuses[int(m.group(2))] = meaning
    return statuses


def from_readme(path):
    statuses = {}
    for line in open(path):
        m = re.match(r"^\| (\d+) \| (.*) \|$", line.rstrip("\n"))
        if m:
            statuses[int(m.group(1))] = m.group(2).replace("`", "")
    return statuses


def from_help(path):
    text = open(path).read()
    block = text.split("Exit status:\n", 1)[1].split("\n\n", 1)[0]
    statuses, current = {}, None
    for line in block.splitlines():
        m = re.match(r"^ +(\d+)  (.*)$", line)
        if m:
            current = int(m.group(1))
            statuses[current] = m.group(2)
        elif current is not None:
            statuses[current] += " " + line.strip()
    return statuses


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: exit-statuses.py EXITSTATUS_DEF README HELP_TEXT")
    table = from_def(sys.argv[1])
    if not table:
        sys.exit(f"{sys.argv[1]}: no exit status found")
    failed = False
    for name, other in (("README", from_readme(sys.argv[2])),
                        ("--help", from_help(sys.argv[3]))):
        for status in sorted(set(table) | set(other)):
            if table.get(status) != other.get(status):
                print(f"exit status {status}: ExitStatus.def says "
                      f"{table.get(status)!r}, {name} says "
                      f"{other.get(status)!r}")
                failed = True
    if failed:
        sys.exit(1)
    print(f"{len(table)} exit statuses agree")

