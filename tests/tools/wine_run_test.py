"""tools/wine-run, the emulator ctest runs the Windows tests through, with a
stand-in wine on PATH: a start that ends at once, failing, with nothing
written is tried once more; a program that wrote anything keeps its result.

    wine_run_test.py
"""
import os
import stat
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WINE_RUN = os.path.join(ROOT, "tools", "wine-run")

# Each start of the stand-in wine plays the next line of $PLAN: an exit
# status, then what it writes on stdout and on stderr (CR LF line ends, as
# the Windows C runtime writes them).
FAKE_WINE = r"""#!/bin/bash
[[ $1 == wineboot ]] && exit 0
n=$(($(cat "$STARTS" 2>/dev/null || echo 0) + 1))
echo "$n" >"$STARTS"
printf '%s\n' "prefix=$WINEPREFIX" "arch=$WINEARCH" "debug=$WINEDEBUG" "overrides=$WINEDLLOVERRIDES" \
    "display=${DISPLAY-unset}" >"$SEEN"
IFS='|' read -r status out err < <(sed -n "${n}p" "$PLAN")
[[ -n $out ]] && printf '%s\r\n' "$out"
[[ -n $err ]] && printf '%s\r\n' "$err" >&2
exit "$status"
"""
# A server is always running already.
FAKE_WINESERVER = "#!/bin/bash\nexit 2\n"


def executable(path, text):
    with open(path, "w", encoding="ascii") as file:
        file.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


class WineRun(unittest.TestCase):
    def run_with(self, plan):
        with tempfile.TemporaryDirectory(prefix="wine-run-") as folder:
            bin_folder = os.path.join(folder, "bin")
            prefix = os.path.join(folder, "prefix")
            os.makedirs(bin_folder)
            os.makedirs(prefix)
            open(os.path.join(prefix, ".ready"), "w", encoding="ascii").close()
            executable(os.path.join(bin_folder, "wine"), FAKE_WINE)
            executable(os.path.join(bin_folder, "wineserver"), FAKE_WINESERVER)
            with open(os.path.join(folder, "plan"), "w", encoding="ascii") as file:
                file.write("".join(line + "\n" for line in plan))
            temporary = os.path.join(folder, "tmp")
            os.makedirs(temporary)
            env = {name: value for name, value in os.environ.items() if not name.startswith("WINE")}
            env.update(PATH=bin_folder + os.pathsep + os.environ["PATH"], MAZE_WINEPREFIX=prefix,
                       PLAN=os.path.join(folder, "plan"), STARTS=os.path.join(folder, "starts"),
                       SEEN=os.path.join(folder, "seen"), TMPDIR=temporary, DISPLAY=":0")
            done = subprocess.run(["bash", WINE_RUN, "tests.exe"], env=env, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=30, check=False)
            with open(os.path.join(folder, "starts"), encoding="ascii") as file:
                starts = int(file.read())
            with open(os.path.join(folder, "seen"), encoding="ascii") as file:
                seen = dict(line.rstrip("\n").split("=", 1) for line in file)
            self.assertEqual(os.listdir(temporary), [], "the files that held the output are left behind")
            # Its own prefix, quiet, headless, and no menu entries made in $HOME.
            self.assertEqual(seen, {"prefix": prefix, "arch": "win64", "debug": "-all",
                                    "overrides": "mscoree,mshtml=;winemenubuilder.exe=d", "display": "unset"})
        # Bytes as written: text mode would turn CR LF into LF itself.
        return done.returncode, done.stdout.decode(), done.stderr.decode(), starts

    def test_only_a_start_that_wrote_nothing_is_tried_again(self):
        retried = "wine-run: wine ended with status 5 before the program wrote anything; starting it once more\n"
        cases = [
            # name, plan, exit status, starts, stdout, a line of stderr
            ("passes at once", ["0|[  PASSED  ] 1 test.|"], 0, 1, "[  PASSED  ] 1 test.\n", None),
            ("passes writing nothing", ["0||", "0|again|"], 0, 1, "", None),
            ("silent failure, then a run", ["5||", "0|[  PASSED  ] 1 test.|"], 0, 2, "[  PASSED  ] 1 test.\n",
             retried),
            ("silent failure twice, said once", ["5||", "7||"], 7, 2, "", retried),
            ("a failing test is not run again", ["1|[  FAILED  ] A.B|", "0|[  PASSED  ] 1 test.|"], 1, 1,
             "[  FAILED  ] A.B\n", None),
            ("a failure said only on stderr is kept", ["3||wine: could not load", "0|ran|"], 3, 1, "",
             "wine: could not load"),
        ]
        for name, plan, status, starts, out, err in cases:
            with self.subTest(name):
                returncode, stdout, stderr, started = self.run_with(plan)
                self.assertEqual(returncode, status, stderr)
                self.assertEqual(started, starts)
                self.assertEqual(stdout, out)
                if err is None:
                    self.assertEqual(stderr, "")
                else:
                    self.assertIn(err, stderr)
                    self.assertLessEqual(stderr.count("once more"), 1, stderr)
                    self.assertNotIn("\r", stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
