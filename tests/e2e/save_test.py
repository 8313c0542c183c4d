"""Saves a record during play in a real terminal."""

import os
import re
import stat
import subprocess
import sys
import unittest

from harness import Game, board_cells

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "maze"
PASSWORD = "hunter2-Secret"
CODES = {"green": "+", "red": "*", "S": "S", "F": "F", "0": "0"}


class SaveDuringPlay(unittest.TestCase):
    def test_save_hides_the_password_and_records_the_board(self):
        game = Game(BINARY)
        self.addCleanup(game.close)
        game.wait_for(lambda s: s.startswith("S "), "the board", timeout=10)
        game.send("d")
        game.wait_for(lambda s: s.startswith("S 0 "), "the first step")
        cells = board_cells(game.screen(colours=True))
        self.assertEqual(len(cells), 25)

        game.send("v")
        game.wait_for_text("Please enter your username:")
        game.send("tester", "Enter")
        game.wait_for_text("Please enter your password:")
        game.send(PASSWORD, "Enter")
        game.wait_for_text("Please enter your password again:")
        game.send(PASSWORD, "Enter")
        screen = game.wait_for_text("Save successful!", timeout=20)
        self.assertIn("Please enter your username: tester\n", screen)
        self.assertNotIn(PASSWORD, screen)
        self.assertNotIn(PASSWORD[:4], screen)

        path = os.path.join(game.dir, "Record.txt")
        with open(path) as record:
            lines = record.read().split("\n")
        self.assertEqual(len(lines), 4, lines)  # three lines, each ended
        self.assertEqual(lines[0], "tester")
        self.assertTrue(lines[1].startswith("$argon2id$"))
        self.assertNotIn(PASSWORD, lines[1])
        self.assertEqual(lines[2], "".join(CODES[cell] for row in cells for cell in row))
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)

        game.send("p")
        status, before, after = game.result()
        self.assertEqual(status, 0)
        self.assertEqual(before, after)

    def test_echo_turned_on_by_another_program_never_shows_the_password(self):
        game = Game(BINARY)
        self.addCleanup(game.close)
        game.wait_for(lambda s: s.startswith("S "), "the board", timeout=10)
        with open(game.pty.terminal_name()) as terminal:
            subprocess.run(["stty", "echo"], stdin=terminal, check=True)
        game.send("v")
        game.wait_for_text("Please enter your username:")
        game.send("tester", "Enter")
        for prompt in ("Please enter your password:", "Please enter your password again:"):
            game.wait_for_text(prompt)
            game.send("TopSecret9")
            game.pty.wait_until_read()
            self.assertNotIn("TopSecret9", game.screen())
            game.send("Enter")
        screen = game.wait_for_text("Save successful!", timeout=20)
        self.assertNotIn("TopSecret9", screen)
        game.send("p")
        status, before, after = game.result()
        self.assertEqual(status, 0)
        self.assertEqual(before, after)

    def test_two_word_password_refused_and_ctrl_d_cancels(self):
        refusal = "Save failed! The password must be one word, without spaces."
        game = Game(BINARY)
        self.addCleanup(game.close)
        record = os.path.join(game.dir, "Record.txt")
        game.wait_for(lambda s: s.startswith("S "), "the board", timeout=10)

        def count(text):
            return lambda s: s.split("\n").count(text)

        # Two words at a hidden prompt: refused, and "vault" must not come
        # back as keys ('v' would open the dialogue again, 'a' would move).
        game.send("v")
        game.wait_for_text("Please enter your username:")
        game.send("alice", "Enter")
        game.wait_for_text("Please enter your password:")
        game.send("my vault", "Enter")
        screen = game.wait_for_text(refusal)
        self.assertEqual(count(refusal)(screen), 1, screen)
        shown = screen.replace(refusal, "")
        self.assertNotIn("vault", shown)
        self.assertIsNone(re.search(r"\bmy\b", shown), shown)
        self.assertNotIn("Please enter your password again:", screen)
        self.assertFalse(os.path.exists(record))

        # Ctrl-D at the username prompt.
        game.send("v")
        game.wait_for(lambda s: s.count("Please enter your username:") == 2, "a second dialogue")
        game.send("C-d")
        game.wait_for(lambda s: count("Save cancelled.")(s) == 1, "the first cancellation")
        self.assertFalse(os.path.exists(record))

        # Ctrl-D at the (hidden) password prompt.
        game.send("v")
        game.wait_for(lambda s: s.count("Please enter your username:") == 3, "a third dialogue")
        game.send("bob", "Enter")
        game.wait_for(lambda s: s.count("Please enter your password:") == 2, "the password prompt")
        game.send("C-d")
        game.wait_for(lambda s: count("Save cancelled.")(s) == 2, "the second cancellation")
        self.assertFalse(os.path.exists(record))

        # Ctrl-D at the confirmation, with a good password already typed.
        game.send("v")
        game.wait_for(lambda s: s.count("Please enter your username:") == 4, "a fourth dialogue")
        game.send("carol", "Enter")
        game.wait_for(lambda s: s.count("Please enter your password:") == 3, "the password prompt")
        game.send(PASSWORD, "Enter")
        game.wait_for_text("Please enter your password again:")
        game.send("C-d")
        screen = game.wait_for(lambda s: count("Save cancelled.")(s) == 3, "the third cancellation")
        self.assertFalse(os.path.exists(record))

        # Only the four dialogues opened; nothing hidden was ever shown.
        self.assertEqual(screen.count("Please enter your username:"), 4, screen)
        shown = screen.replace(refusal, "")
        self.assertNotIn("vault", shown)
        self.assertIsNone(re.search(r"\bmy\b", shown), shown)
        self.assertNotIn(PASSWORD[:4], screen)
        for name in ("alice", "bob", "carol"):
            self.assertIn("Please enter your username: %s\n" % name, screen)

        # Play goes on: the next key moves the player.
        game.send("d")
        game.wait_for(lambda s: s.startswith("S 0 "), "the first step")

        game.send("p")
        status, before, after = game.result()
        self.assertEqual(status, 0)
        self.assertEqual(before, after)
        self.assertEqual(sorted(os.listdir(game.dir)), ["after", "before", "status"])

    def test_a_name_of_two_words_is_refused_with_what_was_typed_after_it(self):
        refusal = "Save failed! The name must be one word, without spaces."
        game = Game(BINARY)
        self.addCleanup(game.close)
        game.wait_for(lambda s: s.startswith("S "), "the board", timeout=10)
        game.send("v")
        game.wait_for_text("Please enter your username:")
        # Typed in one go: the name line, then a password line and a step.
        # Neither may answer a prompt or reach the game.
        game.send("John Smith", "Enter", PASSWORD, "Enter", "d")
        screen = game.wait_for_text(refusal)
        self.assertIn("Please enter your username: John Smith\n", screen)
        self.assertNotIn("Please enter your password", screen)
        self.assertNotIn(PASSWORD[:4], screen)
        self.assertTrue(screen.startswith("S "), "a key typed with the refused name moved the player")

        game.send("d")
        game.wait_for(lambda s: s.startswith("S 0 "), "the next step")
        game.send("p")
        status, before, after = game.result()
        self.assertEqual(status, 0)
        self.assertEqual(before, after)
        self.assertFalse(os.path.exists(os.path.join(game.dir, "Record.txt")))


if __name__ == "__main__":
    unittest.main()
