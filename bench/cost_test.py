"""The cost gate's judgements, each shown rejecting a bad figure and
keeping a good one, and its choice of base on small repositories.

    python3 -m unittest discover -s bench -p '*_test.py'
"""

import io
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cost  # noqa: E402


class Verdicts(unittest.TestCase):
    def test_each_budget_at_its_edge(self):
        cases = [
            # figure, value, offset, holds, what it shows
            ("driver per line, against the fixed text", "1.2000x", 0, True, "at the limit"),
            ("driver per line, against the fixed text", "1.2001x", 0, False, "just over"),
            ("driver per line, beside the base commit", "1.0100x", 0, True, "at 1.01x"),
            ("driver per line, beside the base commit", "1.0101x", 0, False, "a creep over 1%"),
            ("growth from 10^5 to 10^6 digits", "12.0001x", 0, False, "growth over 12x"),
            ("instructions per added digit, beside one-eights", "9.00", 8.0, True, "one more"),
            ("instructions per added digit, beside one-eights", "8.99", 8.0, False,
             "the offset raises the limit"),
            ("heap bytes, against the fixed text", "the same", 0, True, "same heap"),
            ("heap bytes, against the fixed text", "not the same", 0, False, "heaps differ"),
        ]
        for figure, value, offset, holds, what in cases:
            with self.subTest(what):
                self.assertEqual(cost.holds(figure, value, offset), holds, f"{figure}: {value}")

    def test_a_ratio_of_one_or_less_to_its_floor_is_refused(self):
        for value, above in (("1.0000", False), ("0.9999", False), ("1.0001", True)):
            with self.subTest(value):
                self.assertEqual(cost.above_floor(value), above)

    def test_a_figure_that_cannot_be_read_fails_and_is_never_within(self):
        for value in ("1,5000x", "x", "", "nan", "-1.0x", "inf"):
            with self.subTest(value), self.assertRaises(cost.CannotMeasure):
                cost.holds("driver per line, against the fixed text", value)

    def test_figures_are_written_with_a_point_whatever_the_locale(self):
        # A German locale, made here from the C library's sources, where
        # the decimal separator is a comma.
        locales = tempfile.TemporaryDirectory()
        self.addCleanup(locales.cleanup)
        made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8",
                               f"{locales.name}/de_DE.UTF-8"], capture_output=True)
        if made.returncode != 0 and not os.environ.get("RANGE_REPORT_TEST_NEEDS_LOCALE"):
            self.skipTest("no German locale can be made here (on Debian, install locales)")
        self.assertEqual(made.returncode, 0, made.stderr)
        program = ("import sys, locale; sys.path.insert(0, sys.argv[1]); import cost\n"
                   "locale.setlocale(locale.LC_ALL, '')\n"
                   "assert locale.localeconv()['decimal_point'] == ',', 'not German'\n"
                   "print(cost.ratio(3, 2))")
        shown = subprocess.run([sys.executable, "-c", program, os.path.dirname(cost.__file__)],
                               env=dict(os.environ, LC_ALL="de_DE.UTF-8", LOCPATH=locales.name),
                               text=True, capture_output=True)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertEqual(shown.stdout.strip(), "1.5000")

    def test_the_floor_must_be_compiled_as_the_program_is(self):
        program = "g++ -DNDEBUG -O3 -Wall -c src/report.cpp"
        self.assertEqual(cost.codegen(program), cost.codegen("g++ -Wall -O3 -DNDEBUG -c x.cpp"))
        self.assertNotEqual(cost.codegen(program), cost.codegen("g++ -O0 -Wall -c x.cpp"))
        self.assertNotEqual(cost.codegen(program), cost.codegen("g++ -O3 -DNDEBUG -flto -c x.cpp"))

    def test_a_missed_an_unmeasured_and_an_unjudged_budget_each_fail(self):
        def gate():
            judged = cost.Gate("/", "g++", out=io.StringIO())
            for figure, test, limit, _ in cost.BUDGETS:
                judged.row(figure, "the same" if test == "==" else f"{limit}x"
                           if test == "<=" else f"{limit}", figure)
            return judged
        self.assertEqual(gate().finish(), 0)
        missed = gate()
        missed.row("planted", "1.21x", "driver per line, against the fixed text")
        self.assertEqual(missed.finish(), 1)
        unmeasured = gate()
        unmeasured.not_measured("the driver", "planted")
        self.assertEqual(unmeasured.finish(), 1)
        against_itself = gate()
        against_itself.against_floor(("466.81", "466.81", "1.0000"), "driver", "floor",
                                     "driver per line, against the fixed text")
        self.assertEqual(against_itself.finish(), 1)
        self.assertIn("not above 1", against_itself.out.getvalue())
        unjudged = cost.Gate("/", "g++", out=io.StringIO())
        unjudged.row("driver per line, against the fixed text", "1.1x",
                     "driver per line, against the fixed text")
        self.assertEqual(unjudged.finish(), 1)
        self.assertIn("no figure measured for it", unjudged.out.getvalue())


def git(folder, *arguments):
    return subprocess.run(["git", "-C", folder, "-c", "user.name=t", "-c", "user.email=t@t",
                           *arguments], check=True, text=True, capture_output=True).stdout.strip()


class Base(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.top = os.path.join(self.scratch.name, "project")
        os.makedirs(f"{self.top}/bench")
        git(self.scratch.name, "init", "--quiet", "-b", "main", self.top)
        self.commits = []
        for number in range(3):
            with open(f"{self.top}/file", "w", encoding="ascii") as file:
                file.write(str(number))
            git(self.top, "add", "file")
            git(self.top, "commit", "--quiet", "-m", f"commit {number}")
            self.commits.append(git(self.top, "rev-parse", "HEAD"))

    def tearDown(self):
        self.scratch.cleanup()

    def name(self, commit):
        with open(f"{self.top}/bench/cost-base", "w", encoding="ascii") as file:
            file.write(f"# accepted\ncommit {commit}\n")

    def test_the_tree_names_the_base_and_a_caller_overrides_it(self):
        self.name(self.commits[0])
        self.assertEqual(cost.choose_base(self.top, None)[0], self.commits[0])
        self.assertEqual(cost.choose_base(self.top, self.commits[1])[0], self.commits[1])

    def test_no_base_says_why(self):
        base, why = cost.choose_base(self.top, None)
        self.assertIsNone(base)
        self.assertIn("no base is given", why)

    def test_a_shallow_clone_fetches_the_base_and_says_so_where_it_cannot(self):
        self.name(self.commits[0])
        git(self.top, "add", "bench/cost-base")
        git(self.top, "commit", "--quiet", "-m", "named")
        clone = os.path.join(self.scratch.name, "shallow")
        subprocess.run(["git", "clone", "--quiet", "--depth", "1", f"file://{self.top}", clone],
                       check=True)
        self.assertEqual(cost.choose_base(clone, None)[0], self.commits[0])
        lost = os.path.join(self.scratch.name, "lost")
        subprocess.run(["git", "clone", "--quiet", "--depth", "1", f"file://{self.top}", lost],
                       check=True)
        git(lost, "remote", "remove", "origin")
        base, why = cost.choose_base(lost, None)
        self.assertIsNone(base)
        self.assertIn("shallow clone", why)

    def test_a_tree_inside_another_repository_is_a_tarball(self):
        export = os.path.join(self.top, "export")
        os.makedirs(f"{export}/bench")
        base, why = cost.choose_base(export, None)
        self.assertIsNone(base)
        self.assertIn("no git history of its own", why)


if __name__ == "__main__":
    unittest.main()
