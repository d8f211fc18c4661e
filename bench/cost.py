#!/usr/bin/env python3
"""The cost gate: counts instructions with callgrind and sets them against
the budgets.

1. The driver per line (write_report, less the rule it calls), against a
   program that writes the same fixed lines through std::cout with the
   same per-line flush, so that the report's range moves neither.
2. digit_sum_step per call over a workload of its own (the texts of -999
   to 999), against copying each text, the least any rule does.
3. Growth from 10^5 to 10^6 digits for each shape of long text, and what
   each added digit costs beside a reference shape.
4. Heap use, blocks and bytes, against the fixed-text program.
5. The first two figures against those of the base: the commit whose cost
   was last accepted, built by the same compiler in the same run, with
   this tree's range. The base is, first found: --base=REV, or
   RANGE_REPORT_COST_BASE, as a CI service gives its base commit; the
   commit that bench/cost-base names; the merge base with the upstream
   branch, where one is set and HEAD has left it. A shallow clone that
   lacks the base fetches it from origin.

Counts are exact for a given binary, and every budget compares two
programs of the same compiler: RANGE_REPORT_COST_CXX (default g++), never
CXX; CXXFLAGS, if set, applies to every build. Every figure is printed
beside its budget whatever else fails; a figure that cannot be measured
or read fails, by name. The gate fails if a budget is missed or never
judged. Without a base (no git, as in a tarball, or none found) it judges
the rest and says in one line what it did not compare; with
--require-base, as CI runs it, that fails too. Needs valgrind, cmake, the
compiler, and git for the base. Writes nothing in the tree. --budgets
prints each budget, "figure<TAB>budget", and measures nothing.

    python3 bench/cost.py [--budgets | [--base=REV] [--require-base]]
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The budgets, each said once: the figure, its test, its limit, its unit.
BUDGETS = [
    ("driver per line, against the fixed text", "<=", 1.2, "x"),
    ("digit_sum_step per call, against copying the text", "<=", 3, "x"),
    ("growth from 10^5 to 10^6 digits", "<=", 12, "x"),
    ("instructions per added digit, beside one-eights", ">=", 1, " more"),
    ("heap blocks, against the fixed text", "==", "the same", ""),
    ("heap bytes, against the fixed text", "==", "the same", ""),
    ("driver per line, beside the base commit", "<=", 1.01, "x"),
    ("digit_sum_step per call, beside the base commit", "<=", 1.01, "x"),
]
BESIDE_BASE = [budget[0] for budget in BUDGETS if budget[0].endswith("base commit")]
REFERENCE_SHAPE = "one-eights"


class CannotMeasure(Exception):
    """A figure that could not be measured or read, naming it."""


def said(test, limit, unit):
    """A budget as it is printed."""
    if test == "<=":
        return f"at most {limit:g}{unit}"
    if test == ">=":
        return f"at least {limit:g}{unit}"
    return str(limit)


def budget_of(figure):
    for budget in BUDGETS:
        if budget[0] == figure:
            return budget
    raise KeyError(f"no budget for {figure}")


def reading(text):
    """TEXT, a figure as printed, as a number; a figure that is not a
    finite number of 0 or more, as "1,5000" under a German locale, cannot
    be read."""
    if not re.fullmatch(r"[0-9]+(\.[0-9]+)?x?", text):
        raise CannotMeasure(f"'{text}' is not a number of 0 or more")
    return float(text.rstrip("x"))


def holds(figure, value, offset=0.0):
    """Whether VALUE, a figure as printed, keeps FIGURE's budget, its limit
    raised by OFFSET."""
    _, test, limit, _ = budget_of(figure)
    if test == "==":
        return value == limit
    number = reading(value)
    if test == "<=":
        return number <= limit + offset
    return number >= limit + offset


def above_floor(ratio):
    """A figure against its floor must be above 1: the driver writes the
    fixed text's lines and more, the rule copies the text and more. 1 or
    less is a figure set against itself, or a floor that is not one."""
    return reading(ratio) > 1


def codegen(command):
    """The flags of a compile COMMAND that change its code, sorted."""
    return sorted(word for word in command.split() if re.match(r"-[OfmgDU]", word))


def ratio(a, b):
    """A / B as the figures print it, whatever the locale."""
    if b <= 0:
        raise CannotMeasure(f"a ratio to {b}")
    return f"{a / b:.4f}"


class Gate:
    def __init__(self, top, cxx, out=sys.stdout):
        self.top, self.cxx, self.out = top, cxx, out
        self.missed, self.judged = [], set()
        self.environment = dict(os.environ, LC_ALL="C")

    def say(self, text):
        print(text, file=self.out, flush=True)

    def row(self, label, value, figure=None, offset=0.0):
        """A measured figure, and with FIGURE its verdict."""
        if figure is None:
            self.say(f"{label:<56} {value}")
            return
        _, test, limit, unit = budget_of(figure)
        shown = said(test, limit, unit) + (f" ({limit + offset:g})" if offset else "")
        self.judged.add(figure)
        verdict = "within" if holds(figure, value, offset) else "MISSED"
        if verdict == "MISSED":
            self.missed.append(label)
        self.say(f"{label:<56} {value:<12} budget {shown:<14} {verdict}")

    def against_floor(self, figures, label, floor_label, figure):
        """FIGURES, a count, its floor's and their ratio, beside the budget
        FIGURE; the ratio must be above 1."""
        self.row(label, figures[0])
        self.row(floor_label, figures[1])
        self.row(figure, figures[2] + "x", figure)
        if not above_floor(figures[2]):
            self.not_measured(figure, f"{figures[2]}x, not above 1: a figure set against"
                              " itself, or a floor that is not its floor")

    def not_measured(self, what, why):
        self.say(f"cost: {what} could not be measured: {why}")
        self.missed.append(f"{what} (not measured)")

    def finish(self, no_base=None):
        """The verdict: every budget judged, none missed. Prints its last
        line; returns the exit status."""
        for figure, *_ in BUDGETS:
            if figure not in self.judged and not (no_base and figure in BESIDE_BASE):
                self.missed.append(f"{figure} (no figure measured for it)")
        if self.missed:
            self.say("cost: missed: " + "; ".join(self.missed))
            return 1
        tail = f"; not compared with a base commit: {no_base}" if no_base else ""
        self.say(f"cost: {len(self.judged)} figures measured, every budget held{tail}")
        return 0

    # ---- Running and counting ---------------------------------------------
    def run(self, *command, cwd=None, what=None):
        done = subprocess.run(command, cwd=cwd, env=self.environment, text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if done.returncode != 0:
            raise CannotMeasure(f"{what or command[0]} failed (status {done.returncode}):\n"
                                + "\n".join(done.stdout.splitlines()[-15:]))
        return done.stdout

    def valgrind(self, what, *arguments):
        """Valgrind's report on a run that must exit 0."""
        done = subprocess.run(["valgrind", *arguments], env=dict(self.environment, LD_BIND_NOW="1"),
                              text=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if done.returncode != 0:
            raise CannotMeasure(f"{what} failed under valgrind (status {done.returncode}):\n"
                                + "\n".join(done.stderr.splitlines()[-10:]))
        return done.stderr

    def instructions(self, what, function, *program):
        """The instructions callgrind counts inside FUNCTION while PROGRAM
        runs; none is a failure, as when -flto inlines it away."""
        with tempfile.TemporaryDirectory() as scratch:
            report = self.valgrind(what, "--tool=callgrind", f"--callgrind-out-file={scratch}/out",
                                   f"--toggle-collect={function}", *program)
        found = re.search(r"Collected : ([0-9]+)", report)
        if not found or int(found.group(1)) == 0:
            raise CannotMeasure(f"callgrind counted {found.group(1) if found else 'nothing'} "
                                f"instructions in {function} for {what} (inlined away, as by -flto?)")
        return int(found.group(1))

    # ---- Builds -------------------------------------------------------------------
    def built(self, source, build):
        """A Release build of SOURCE in BUILD: the program and rule_cost, and
        its report in BUILD/report.txt."""
        self.run("cmake", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                 f"-DCMAKE_CXX_COMPILER={self.cxx}", "-DBUILD_TESTING=OFF",
                 "-DRANGE_REPORT_BENCH=OFF", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
                 what=f"configuring {source}")
        self.run("cmake", "--build", build, "--parallel", "--target", "range_report",
                 "rule_cost", what=f"building {source}")
        report = self.run(f"{build}/range_report", what="range_report")
        with open(f"{build}/report.txt", "w", encoding="ascii") as file:
            file.write(report)
        return report.splitlines()

    def floor(self, build, lines):
        """The fixed-text program of LINES, built in BUILD as the program is."""
        with open(f"{build}/bench/fixed_report.cpp", "w", encoding="ascii") as file:
            file.write("#include <iostream>\n#include <string_view>\n"
                       "static constexpr std::string_view kLines[] = {\n")
            file.writelines(f'  "{line}\\n",\n' for line in lines)
            file.write("};\nint main() {\n  for (std::string_view line : kLines) {\n"
                       "    std::cout << line;\n    std::cout.flush();\n  }\n}\n")
        self.run("cmake", "--build", build, "--target", "fixed_report", what="building the fixed text")
        return f"{build}/bench/fixed_report"

    def compile_of(self, build, source):
        with open(f"{build}/compile_commands.json", encoding="utf-8") as file:
            for entry in json.load(file):
                if entry["file"].endswith(source):
                    return entry["command"]
        raise CannotMeasure(f"{build} has no compile of {source}")

    # ---- Figures ----------------------------------------------------------------
    def driver_figures(self, build, floor, lines):
        driver = self.instructions("range_report", "range_report::write_report*", f"{build}/range_report")
        rule = self.instructions("range_report", "range_report::digit_sum_step*", f"{build}/range_report")
        fixed = self.instructions("the fixed text", "main", floor)
        per_line = f"{(driver - rule) / len(lines):.2f}"
        floor_per_line = f"{fixed / len(lines):.2f}"
        return per_line, floor_per_line, ratio(float(per_line), float(floor_per_line))

    def rule_figures(self, build):
        workload = self.run(f"{build}/bench/rule_cost", "workload", what="rule_cost workload")
        found = re.match(r"([1-9][0-9]*) calls", workload)
        if not found:
            raise CannotMeasure(f"rule_cost workload said '{workload.strip()}'")
        calls = int(found.group(1))
        rule = self.instructions("rule_cost workload", "range_report::digit_sum_step*",
                                 f"{build}/bench/rule_cost", "workload")
        copy = self.instructions("rule_cost workload", "range_report_bench::copy_text*",
                                 f"{build}/bench/rule_cost", "workload")
        return calls, f"{rule / calls:.2f}", f"{copy / calls:.2f}", ratio(rule, copy)

    def heap(self, what, program):
        report = self.valgrind(what, program)
        found = re.search(r"total heap usage: ([0-9,]+) allocs, [0-9,]+ frees, ([0-9,]+) bytes", report)
        if not found:
            raise CannotMeasure(f"valgrind gave no heap usage for {what}")
        return found.group(1), found.group(2)

    def measured(self, what, action):
        """ACTION's result, or None where it could not be measured, which
        fails the gate, naming WHAT."""
        try:
            return action()
        except CannotMeasure as error:
            self.not_measured(what, error)
            return None


# ---- The base ----------------------------------------------------------------
def git(top, *arguments):
    done = subprocess.run(["git", "-C", top, *arguments], text=True,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return done.stdout.strip() if done.returncode == 0 else None


def own_history(top):
    """Whether TOP is the top of a git work tree of its own, not a folder
    inside another project's."""
    if shutil.which("git") is None:
        return False
    found = git(top, "rev-parse", "--show-toplevel")
    return found is not None and os.path.realpath(found) == os.path.realpath(top)


def named_base(top):
    """The commit bench/cost-base names, or None."""
    try:
        with open(f"{top}/bench/cost-base", encoding="utf-8") as file:
            for line in file:
                if line.startswith("commit "):
                    return line.split()[1]
    except OSError:
        pass
    return None


def choose_base(top, given):
    """(commit, why) of the base, or (None, why there is none)."""
    if shutil.which("git") is None:
        return None, "git is not installed"
    if not own_history(top):
        return None, f"{top} has no git history of its own (an export or a tarball)"
    upstream = git(top, "merge-base", "HEAD", "@{upstream}")
    for commit, why in ((given, "given"), (named_base(top), "named by bench/cost-base"),
                        (upstream if upstream != git(top, "rev-parse", "HEAD") else None,
                         "where HEAD leaves its upstream")):
        if not commit:
            continue
        if git(top, "cat-file", "-e", f"{commit}^{{commit}}") is None:
            git(top, "fetch", "--quiet", "origin", commit)
        full = git(top, "rev-parse", "--verify", "--quiet", f"{commit}^{{commit}}")
        if full is None:
            shallow = git(top, "rev-parse", "--is-shallow-repository") == "true"
            return None, (f"the base {commit} ({why}) is not in this "
                          f"{'shallow ' if shallow else ''}clone, nor could it be fetched from origin")
        return full, why
    return None, "no base is given, named in bench/cost-base, or found upstream"


def same_range(tree, lines):
    """Sets the report's range in TREE to that of LINES."""
    header = f"{tree}/src/range_report/report.h"
    first, last = lines[0].split(":")[0], lines[-1].split(":")[0]
    with open(header, encoding="utf-8") as file:
        text = file.read()
    text, count = re.subn(r"(kReportFirst = )-?[0-9]+;", rf"\g<1>{first};", text)
    text, more = re.subn(r"(kReportLast = )-?[0-9]+;", rf"\g<1>{last};", text)
    if count != 1 or more != 1:
        raise CannotMeasure(f"the base's range could not be set to {first}..{last} in {header}")
    with open(header, "w", encoding="utf-8") as file:
        file.write(text)


def main(arguments):
    usage = "usage: python3 bench/cost.py [--budgets | [--base=REV] [--require-base]]"
    if arguments in (["-h"], ["--help"]):
        print(usage)
        return 0
    if arguments == ["--budgets"]:
        for figure, test, limit, unit in BUDGETS:
            print(f"{figure}\t{said(test, limit, unit)}")
        return 0
    given = os.environ.get("RANGE_REPORT_COST_BASE") or None
    require_base = False
    for argument in arguments:
        if argument.startswith("--base=") and len(argument) > 7:
            given = argument[7:]
        elif argument == "--require-base":
            require_base = True
        else:
            print(usage, file=sys.stderr)
            return 2
    top = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    cxx = os.environ.get("RANGE_REPORT_COST_CXX", "g++")
    for tool in ("valgrind", "cmake", cxx) + (("git",) if require_base else ()):
        if shutil.which(tool) is None:
            print(f"cost: {tool} is not installed, which the gate needs", file=sys.stderr)
            return 1
    base, why = choose_base(top, given)
    version = (subprocess.run([cxx, "-dumpfullversion"], text=True, capture_output=True).stdout.strip()
               or subprocess.run([cxx, "-dumpversion"], text=True, capture_output=True).stdout.strip())
    gate = Gate(top, cxx)
    gate.say(f"cost: measuring with {cxx} {version}"
             + (f", against {base[:12]}, {why}" if base else f"; no base: {why}"))
    no_base = None if base else why
    with tempfile.TemporaryDirectory() as work:
        build = f"{work}/build"
        try:
            lines = gate.built(top, build)
            floor = gate.floor(build, lines)
        except CannotMeasure as error:
            gate.say(f"cost: the tree here could not be built: {error}")
            return 1
        floor_flags = codegen(gate.compile_of(build, "bench/fixed_report.cpp"))
        program_flags = codegen(gate.compile_of(build, "src/report.cpp"))
        if floor_flags != program_flags:
            gate.not_measured("the floor", f"the fixed text is compiled with {' '.join(floor_flags)},"
                              f" where src/report.cpp is with {' '.join(program_flags)}")
        driver = gate.measured("the driver", lambda: gate.driver_figures(build, floor, lines))
        if driver:
            gate.against_floor(driver, f"driver instructions per line ({len(lines)} lines)",
                               "fixed-text instructions per line",
                               "driver per line, against the fixed text")
        rule = gate.measured("the rule", lambda: gate.rule_figures(build))
        if rule:
            gate.against_floor(rule[1:], f"digit_sum_step instructions per call ({rule[0]} calls)",
                               "copy_text instructions per call",
                               "digit_sum_step per call, against copying the text")
        if base:
            tree = f"{work}/base"
            os.makedirs(tree)
            def base_figures():
                archive = subprocess.run(["git", "-C", top, "archive", base], capture_output=True)
                if archive.returncode != 0:
                    raise CannotMeasure(archive.stderr.decode(errors="replace").strip())
                subprocess.run(["tar", "-x", "-C", tree], input=archive.stdout, check=True)
                same_range(tree, lines)
                base_lines = gate.built(tree, f"{work}/base-build")
                base_floor = gate.floor(f"{work}/base-build", base_lines)
                return (gate.driver_figures(f"{work}/base-build", base_floor, base_lines),
                        gate.rule_figures(f"{work}/base-build"))
            figures = gate.measured(f"the base {base[:12]}", base_figures)
            if figures and driver:
                gate.row(f"driver per line at {base[:12]}", figures[0][0])
                gate.row("driver per line, beside the base commit",
                         ratio(float(driver[0]), float(figures[0][0])) + "x",
                         "driver per line, beside the base commit")
            if figures and rule:
                gate.row(f"digit_sum_step per call at {base[:12]}", figures[1][1])
                gate.row("digit_sum_step per call, beside the base commit",
                         ratio(float(rule[1]), float(figures[1][1])) + "x",
                         "digit_sum_step per call, beside the base commit")
        elif require_base:
            gate.not_measured("the change beside its base", why)
        else:
            gate.say(f"cost: not compared with a base commit: {why}")
        # The long texts: how the rule's cost grows with length.
        usage_said = subprocess.run([f"{build}/bench/rule_cost"], text=True, capture_output=True)
        shapes = re.search(r"shapes: (.*)", usage_said.stderr + usage_said.stdout)
        shapes = shapes.group(1).split() if shapes else []
        if usage_said.returncode != 2 or REFERENCE_SHAPE not in shapes:
            gate.not_measured("the long texts", f"rule_cost lists no shape {REFERENCE_SHAPE}")
            shapes = []
        per_digit = {}
        for shape in shapes:
            counts = gate.measured(f"the rule on {shape}", lambda: [gate.instructions(
                f"rule_cost {shape} {digits}", "range_report::digit_sum_step*",
                f"{build}/bench/rule_cost", shape, str(digits)) for digits in (100000, 1000000)])
            if counts:
                gate.row(f"growth 10^5 -> 10^6 digits: {shape}", ratio(counts[1], counts[0]) + "x",
                         "growth from 10^5 to 10^6 digits")
                per_digit[shape] = f"{(counts[1] - counts[0]) / 900000:.2f}"
        if REFERENCE_SHAPE in per_digit:
            gate.row(f"instructions per added digit: {REFERENCE_SHAPE}", per_digit[REFERENCE_SHAPE])
            for shape, value in per_digit.items():
                if shape != REFERENCE_SHAPE:
                    gate.row(f"instructions per added digit: {shape}", value,
                             "instructions per added digit, beside one-eights",
                             float(per_digit[REFERENCE_SHAPE]))
        heaps = gate.measured("the heap", lambda: (gate.heap("range_report", f"{build}/range_report"),
                                                   gate.heap("the fixed text", floor)))
        if heaps:
            gate.row("heap: range_report", "%s allocs, %s bytes" % heaps[0])
            gate.row("heap: fixed text", "%s allocs, %s bytes" % heaps[1])
            for index, part in enumerate(("blocks", "bytes")):
                same = "the same" if heaps[0][index] == heaps[1][index] else "not the same"
                gate.row(f"heap {part}, against the fixed text", same,
                         f"heap {part}, against the fixed text")
    return gate.finish(None if require_base else no_base)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
