#!/usr/bin/env python3
"""A leg's short summary, from ctest's JUnit report LOGS/junit.xml.

Writes each check's output to LOGS/checks/CHECK.log, gives each failure
in the report its first cause as its message, and prints, and writes to
LOGS/summary.txt, one entry for each check that failed, with that first
cause in its tool's own words, and one line for those not run. SHOWN is
the path under which the reader finds LOGS.

    python3 .ci/summary.py LOGS SHOWN
"""

import os
import re
import sys
import xml.etree.ElementTree as ElementTree

# What a tool says of a fault, by rank: the first line of the highest rank
# found is the first cause. Each is a line's start or its form, as the
# tool prints it.
RANKS = [
    # Errors and failures: a compiler's or clang-format's "file:line:col:
    # error:", shellcheck's "file:line:col: severity: ... [SCnnnn]",
    # GoogleTest's "file:line: Failure", CMake's, bats', codespell's
    # "file:line: word ==> fix", Python's unittest.
    re.compile(r"^\S[^:]*:\d+:(\d+:)? (fatal )?error: "
               r"|^\S[^:]*:\d+:\d+: (warning|note|error): .*\[SC\d+\]$"
               r"|^\S.*:\d+: Failure$|^CMake Error|^not ok \d+ "
               r"|^\S[^:]*:\d+: .* ==> |^(FAIL|ERROR): "),
    # Warnings that no error came with.
    re.compile(r"^CMake Warning|^\S[^:]*:\d+:(\d+:)? warning: "),
    # The check's own word.
    re.compile(r"^(ci|cost|flags|built|installed|reproducible|docs): "),
]
# Lines of a cause's account kept after its first: for GoogleTest, CMake
# and bats, whose first line names only where.
FOLLOWING = {"Failure": 6, "CMake": 3, "not ok": 3}


def first_cause(output):
    """The first cause in OUTPUT, in its tool's words, a few lines at most."""
    lines = output.splitlines()
    for index, rank in enumerate(RANKS):
        # A check's own word that tells why comes last, after those that
        # tell of steps that went well.
        order = range(len(lines) - 1, -1, -1) if index == len(RANKS) - 1 else range(len(lines))
        for number in order:
            line = lines[number]
            if rank.search(line):
                more = next((n for key, n in FOLLOWING.items() if key in line), 0)
                kept = [line]
                for following in lines[number + 1:number + 1 + more]:
                    if not following.strip():
                        break
                    kept.append(following)
                return "\n".join(kept)
    for line in reversed(lines):
        if line.strip():
            return line
    return "(it printed nothing)"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: python3 .ci/summary.py LOGS SHOWN")
    logs, shown = sys.argv[1:]
    try:
        with open(f"{logs}/junit.xml", "rb") as report:
            text = report.read().decode("utf-8", errors="replace")
    except OSError as error:
        print(f"ci: no JUnit report from ctest ({error.strerror}): its output above says why")
        return
    suite = ElementTree.fromstring(text)
    os.makedirs(f"{logs}/checks", exist_ok=True)
    failed, not_run = [], []
    for case in suite.iter("testcase"):
        name = case.get("name")
        out = case.find("system-out")
        output = out.text if out is not None and out.text else ""
        with open(f"{logs}/checks/{name}.log", "w", encoding="utf-8") as log:
            log.write(output)
        failure = case.find("failure")
        if failure is not None:
            cause = first_cause(output)
            failure.set("message", cause)
            failed.append((name, cause))
        elif case.get("status") == "notrun":
            not_run.append(name)
    ElementTree.ElementTree(suite).write(f"{logs}/junit.xml", encoding="utf-8",
                                         xml_declaration=True)
    release = suite.get("name")
    entries = []
    if failed or not_run:
        entries.append(f"ci: short summary of {release}, each check's log in {shown}/checks:")
    for name, cause in failed:
        cause = cause.replace("\n", "\n    ")
        entries.append(f"FAILED {name}: {cause}")
    if not_run:
        entries.append(f"NOT RUN, for a check it needs, or disabled: {' '.join(not_run)}")
    with open(f"{logs}/summary.txt", "w", encoding="utf-8") as summary:
        summary.write("".join(entry + "\n" for entry in entries))


if __name__ == "__main__":
    main()
