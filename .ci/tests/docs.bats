#!/usr/bin/env bats
# The checks of the docs (.ci/docs), each on a small input with one fault
# planted, which it must reject for that fault's reason, and on the same
# input without it, which it must accept.

# shellcheck disable=SC2016,SC2034,SC2154 # fixtures hold backticks; the checks' variables
setup() {
  export DOCS_FUNCTIONS_ONLY=$BATS_TEST_TMPDIR
  set --
  # shellcheck source=../docs
  source "$BATS_TEST_DIRNAME/../docs"
  set +u
}
# judge NAME SAYS FAULTY SOUND: FAULTY, what the check gave on the input
# with the fault planted, must hold SAYS, and SOUND, what it gave on the
# input without it, nothing.
judge() {
  if [[ $3 != *"$2"* ]]; then
    echo "$1: the planted fault gave '${3:-no fault}', not '$2'"
    return 1
  fi
  if [ -n "$4" ]; then
    echo "$1: the input without the fault gave: $4"
    return 1
  fi
}
fixture() { mkdir -p "$work/$(dirname "$1")" && printf '%b\n' "$2" >"$work/$1"; }

@test "a preset, an option and a path the docs name must exist" {
  fixture docs/bad.md 'Run `cmake --workflow --preset releases` with `-DRANGE_REPORT_EXHAUSTIV=ON` and `bash tests/registry.sh`.'
  fixture docs/good.md 'Run `cmake --workflow --preset release` with `-DRANGE_REPORT_EXHAUSTIVE=ON` and `bash tests/setup.sh`.'
  for says in "workflow preset releases" "option -DRANGE_REPORT_EXHAUSTIV" \
    "path tests/registry.sh"; do
    judge "names: $says" "$says" "$(names_exist "$work/docs/bad.md" 2>&1)" \
      "$(names_exist "$work/docs/good.md" 2>&1)"
  done
}

@test "an option's default is the one option() gives, and the one a plain build's cache holds" {
  fixture docs/bad_default.md '| `RANGE_REPORT_BENCH` | `ON` | builds the benchmark |'
  fixture docs/good_default.md '| `RANGE_REPORT_BENCH` | `OFF` | builds the benchmark |'
  judge option-default "RANGE_REPORT_BENCH's default as ON, where option() gives OFF" \
    "$(option_defaults "$work/docs/bad_default.md" 2>&1)" \
    "$(option_defaults "$work/docs/good_default.md" 2>&1)"
  fixture cache/CMakeCache.txt 'RANGE_REPORT_INSTALL:BOOL=ON'
  fixture docs/swapped.md '| `RANGE_REPORT_INSTALL` | `OFF` at the top level, `ON` embedded | installs |'
  fixture docs/as_cached.md '| `RANGE_REPORT_INSTALL` | `ON` at the top level, `OFF` embedded | installs |'
  judge cache-default "RANGE_REPORT_INSTALL's default as OFF, where a plain build's cache gives ON" \
    "$(cache_defaults "$work/cache" "$work/docs/swapped.md" 2>&1)" \
    "$(cache_defaults "$work/cache" "$work/docs/as_cached.md" 2>&1)"
}

@test "a signal's status in the shell is the one a run gives, and some doc gives one" {
  fixture docs/bad_signal.md 'ended by **SIGXFSZ** (status 152 in the shell)'
  fixture docs/good_signal.md 'ended by **SIGXFSZ** (status 153 in the shell)'
  fixture docs/no_signal.md 'ended by SIGXFSZ'
  judge signal-status-none "give no signal's status in the shell to check" \
    "$(signal_statuses "$work/docs/no_signal.md" 2>&1)" \
    "$(signal_statuses "$work/docs/good_signal.md" 2>&1)"
  judge signal-status "SIGXFSZ ends a program with status 152" \
    "$(signal_statuses "$work/docs/bad_signal.md" 2>&1)" \
    "$(signal_statuses "$work/docs/good_signal.md" 2>&1)"
}

@test "the docs' quotes of the report, its counts and its template are the report's" {
  printf '%s\n' '-1: -2' '0: -1' '1: -2' >"$work/report.txt"
  man_of() {
    fixture "quotes/$2.1" ".SH DESCRIPTION\nIt writes 3 lines from \\\\-1 to 1, 19 bytes,\n.RI \\\\(dq n \"${3:-: }\" companion \\\\(dq.\n.EX\n\$ range_report | sed \\\\-n \\\\(aq2,3p\\\\(aq\n0: \\\\-1\n$1\n.EE"
  }
  man_of '1: \\-2' good_man
  man_of '1: \\-3' bad_man
  man_of '1: \\-2' bad_man_template ' -> '
  readme_of() {
    fixture "quotes/$2/README.md" "Lines \`n${5:-: }companion\`, from -1 to 1, 3 lines and $1 bytes:\n\n\`\`\`\n-1: -2\n...\n$3\n\`\`\`\n\nFor instance \`$4\`."
  }
  readme_of 19 good '1: -2' '0: -1'
  readme_of 20 bad_bytes '1: -2' '0: -1'
  readme_of 19 bad_last '1: -3' '0: -1'
  readme_of 19 bad_shape '1: -2' '0: nil'
  readme_of 19 bad_format '1: -2' '0 -> -1'
  readme_of 19 bad_template '1: -2' '0: -1' ' -> '
  fixture quotes/no_template/README.md 'From -1 to 1, 3 lines and 19 bytes.'
  good_quotes=$(report_quotes "$work/report.txt" "$work/quotes/good/README.md" \
    "$work/quotes/good_man.1" 2>&1)
  for planted in "bad_bytes|says 20 bytes, where the report has 19" \
    "bad_last|the example ends with \"1: -3\"" \
    "bad_shape|quotes \"0: nil\", shaped like a line" \
    "bad_format|quotes \"0 -> -1\", shaped like a line" \
    "bad_man|shows \"1: -3\", where line 3 of the report is \"1: -2\"" \
    "bad_template|gives the line as n, \" -> \", companion, where its separator is \": \"" \
    "bad_man_template|gives the line as n, \" -> \", companion, where its separator is \": \"" \
    "no_template|gives the line's template nowhere"; do
    file=${planted%%|*}
    if [[ $file == *man* ]]; then file=$file.1; else file=$file/README.md; fi
    judge "report: ${planted%%|*}" "${planted#*|}" \
      "$(report_quotes "$work/report.txt" "$work/quotes/$file" 2>&1)" "$good_quotes"
  done
}

@test "the docs' examples of the rule, the worked one and the numbers without a pivot among them, are the rule's" {
  printf '#!/usr/bin/env bash\ncase "$1" in 188) echo 99 ;; 90) echo 82 ;; 205) echo 125 ;; *) echo "-$1" ;; esac\n' \
    >"$work/step_of"
  chmod +x "$work/step_of"
  fixture examples/bad.md 'Made for n = 188:\n\n4. A leading 0 is dropped: the companion is 98.'
  fixture examples/good.md 'Made for n = 188:\n\n4. A leading 0 is dropped: the companion is 99. And `205` gives `125`.\n\nWhere no digit can be the pivot, as for `0` to `9`, `18` and `99`, it is negative.'
  judge worked-example "says 188 gives 98, where the rule gives 99" \
    "$(rule_examples "$work/step_of" "$work/examples/bad.md" 2>&1)" \
    "$(rule_examples "$work/step_of" "$work/examples/good.md" 2>&1)"
  fixture examples/bad_negative.md 'For negative n: `-10` gives `-12`.'
  judge negative-example "says -10 gives -12, where the rule gives --10" \
    "$(rule_examples "$work/step_of" "$work/examples/bad_negative.md" 2>&1)" \
    "$(rule_examples "$work/step_of" "$work/examples/good.md" 2>&1)"
  fixture examples/bad_list.md 'Where no digit can be the pivot, as for `0` to `9`, `18`, `90`\nand `99`, it is negative.'
  judge no-pivot "lists 90 as having no pivot, where the rule gives it 82" \
    "$(rule_examples "$work/step_of" "$work/examples/bad_list.md" 2>&1)" \
    "$(rule_examples "$work/step_of" "$work/examples/good.md" 2>&1)"
}

@test "the CMake the docs ask for is cmake_minimum_required's" {
  fixture cmake/CMakeLists.txt 'cmake_minimum_required(VERSION 3.25)'
  fixture cmake/bad.md 'With CMake 3.20 or later.'
  fixture cmake/good.md 'With CMake 3.25 or later.'
  judge cmake-minimum "asks for CMake 3.20 or later, where CMakeLists.txt asks for 3.25" \
    "$(cd "$work/cmake" && cmake_minimum bad.md 2>&1)" \
    "$(cd "$work/cmake" && cmake_minimum good.md 2>&1)"
}

@test "what the docs say is installed, and where, is what the install did" {
  fixture install/CMakeCache.txt 'CMAKE_INSTALL_PREFIX:PATH=/usr/local'
  fixture install/install_manifest.txt '/usr/local/bin/range_report\n/usr/local/share/man/man1/range_report.1'
  fixture install/good.md 'Installs `bin/range_report` and `/usr/share/man/man1/range_report.1`, under `/usr/local` by default.'
  fixture install/bad_page.md 'Installs `/usr/share/man/man1/range_report.1.gz`, under `/usr/local` by default.'
  fixture install/bad_prefix.md 'Installs `bin/range_report`, under `/usr` by default.'
  for planted in "bad_page|says share/man/man1/range_report.1.gz is installed" \
    "bad_prefix|gives /usr as the default prefix, where the cache gives /usr/local"; do
    judge "install: ${planted%%|*}" "${planted#*|}" \
      "$(installed_files "$work/install" "$work/install/${planted%%|*}.md" 2>&1)" \
      "$(installed_files "$work/install" "$work/install/good.md" 2>&1)"
  done
}

@test "the packages the README says tests/setup.sh installs are the ones it installs" {
  fixture docs/bad_packages.md '`tests/setup.sh` installs whichever of `ninja-build`, `libgtest-dev`,\n`libgmock-dev` and `libbenchmark-dev` is missing.'
  fixture docs/good_packages.md '`tests/setup.sh` installs whichever of `ninja-build`, `libgtest-dev`\nand `libbenchmark-dev` is missing, with apt-get.'
  judge packages "libgmock-dev" \
    "$(packages_installed "$work/docs/bad_packages.md" 2>&1)" \
    "$(packages_installed "$work/docs/good_packages.md" 2>&1)"
}

@test "a variable a doc sets for a script is one the script reads" {
  fixture docs/bad_variable.md 'Run `CXX=clang++ python3 bench/cost.py`.'
  fixture docs/good_variable.md 'Run `RANGE_REPORT_COST_CXX=clang++ python3 bench/cost.py`.'
  judge variable "sets CXX for bench/cost.py, which does not read it" \
    "$(variables_read "$work/docs/bad_variable.md" 2>&1)" \
    "$(variables_read "$work/docs/good_variable.md" 2>&1)"
}

@test "the exit status a doc gives a failed write is the program's" {
  printf '#!/usr/bin/env bash\necho line || exit 1\n' >"$work/program"
  chmod +x "$work/program"
  fixture docs/bad_status.1 '.SH EXIT STATUS\n.TP\n0\nThe whole report was written.\n.TP\n2\nA write to standard output failed.'
  fixture docs/good_status.1 '.SH EXIT STATUS\n.TP\n0\nThe whole report was written.\n.TP\n1\nA write to standard output failed.'
  fixture docs/no_status.md 'It writes a report.'
  judge write-status "gives a failed write the exit status 2, where the program exits with 1" \
    "$(write_error_status "$work/program" "$work/docs/bad_status.1" 2>&1)" \
    "$(write_error_status "$work/program" "$work/docs/good_status.1" 2>&1)"
  judge write-status-none "give no exit status of a failed write to check" \
    "$(write_error_status "$work/program" "$work/docs/no_status.md" 2>&1)" \
    "$(write_error_status "$work/program" "$work/docs/good_status.1" 2>&1)"
}

@test "the C++ standard the docs ask for is the one the build compiles with" {
  fixture std/compile_commands.json '[{"file": "/x/src/report.cpp", "command": "c++ -std=c++20 -c src/report.cpp"}]'
  fixture docs/bad_std.md 'With a C++17 compiler.'
  fixture docs/good_std.md 'With a C++20 compiler.'
  judge cxx-standard "asks for a C++17 compiler, where the build compiles with -std=c++20" \
    "$(cxx_standard "$work/std" "$work/docs/bad_std.md" 2>&1)" \
    "$(cxx_standard "$work/std" "$work/docs/good_std.md" 2>&1)"
}
