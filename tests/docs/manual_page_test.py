"""The manual page as man shows it: groff reads it without a warning, and the
paths it names come out as typed, whole, at every line length."""

import os
import re
import shutil
import subprocess
import sys
import unittest

PAGE = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "maze.6"


def groff(*arguments):
    return subprocess.run(["groff", "-man", "-Tutf8", *arguments, PAGE], capture_output=True, text=True, timeout=30)


@unittest.skipUnless(shutil.which("groff"), "groff is not installed")
class ManualPage(unittest.TestCase):
    def test_groff_reads_it_without_a_warning(self):
        read = groff("-ww", "-z")
        self.assertEqual((read.returncode, read.stderr), (0, ""))

    def test_the_paths_show_as_typed(self):
        # Plain text (no bold or underline by overstriking), as wide as man
        # makes it in narrow and wide windows.
        for columns in (60, 80, 120):
            with self.subTest(columns=columns):
                shown = groff("-P-cbou", "-rLL=%dn" % columns)
                self.assertEqual(shown.returncode, 0, shown.stderr)
                words = shown.stdout.split()
                # Each path whole, as often as the page names it.
                with open(PAGE, encoding="utf-8") as page:
                    windows_paths = page.read().count("%LOCALAPPDATA%")
                for path, times in (("%LOCALAPPDATA%\\maze\\results", windows_paths),
                                    ("~/.local/state/maze/results", None), ("$XDG_STATE_HOME/maze/results", None)):
                    found = sum(1 for word in words if path in word)
                    if times is None:
                        self.assertGreater(found, 0, path)
                    else:
                        self.assertEqual(found, times, path)
                # A backslash shows only where the page means one: the
                # Windows path, Ctrl-\ and the escapes an argument shows as.
                text = shown.stdout
                for meant in ("%LOCALAPPDATA%\\maze\\results", "Ctrl-\\", "\\x1b", "\\u009b", "\\xff", "\\\\"):
                    text = text.replace(meant, "")
                self.assertNotIn("\\", text)


if __name__ == "__main__":
    unittest.main()
