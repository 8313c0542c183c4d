"""The clock counts only the time played: however the game is stopped, the
time it shows afterwards is the time it was in play, within a second."""

import os
import re
import signal
import sys
import time
import unittest

from harness import Game

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "maze"
TIME = re.compile(r"Time (\d+):(\d\d)")
STOPPED = 3.0  # seconds the game is kept from running


def shown(screen):
    """The seconds the status shows; None without a status."""
    match = TIME.search(screen)
    return int(match.group(1)) * 60 + int(match.group(2)) if match else None


class Clock(unittest.TestCase):
    def next_tick(self, game, what):
        """Waits until the clock shown goes on; returns its seconds and when
        that was seen, which is when the game's clock reached them."""
        before = shown(game.screen())
        screen = game.wait_for(lambda s: shown(s) is not None and shown(s) != before, what)
        return shown(screen), time.monotonic()

    def check_time_played(self, game, stop, go_on):
        """Plays a while, stop()s the game, keeps it from running, go_on()s,
        and compares the time then shown with the time in play."""
        game.wait_for(lambda s: shown(s) is not None, "the board and its clock")
        ticked, ticked_at = self.next_tick(game, "the clock going on")
        stopped_at = time.monotonic()
        stop()
        time.sleep(STOPPED)  # the game kept from running
        went_on_at = time.monotonic()
        go_on()
        again, again_at = self.next_tick(game, "the clock going on once the game runs again")
        played = ticked + (stopped_at - ticked_at) + (again_at - went_on_at)
        self.assertLessEqual(abs(again - played), 1.0,
                             "the clock shows %d s after %.1f s played" % (again, played))
        game.send("p")
        status, before, after = game.result()
        self.assertEqual(status, 0)
        self.assertEqual(before, after)

    def test_ctrl_z_then_running_in_the_background_is_not_played(self):
        # Continued in the background, the game waits to be let at the
        # terminal (it is stopped as soon as it reaches for it) until fg.
        for going_on in ("bg", "kill -CONT %1"):
            with self.subTest(going_on):
                game = Game(BINARY, job_control=True, arguments=("--seed", "7"),
                            when_stopped="read -r _; %s; echo in the background; read -r _; fg" % going_on)
                self.addCleanup(game.close)

                def stop():
                    game.send("C-z")
                    game.wait_for_text("the game is stopped")
                    game.send("Enter")
                    game.wait_for_text("in the background")

                def go_on():
                    game.send("Enter")
                    game.wait_for(lambda s: "the game is stopped" not in s, "the game drawn again")

                self.check_time_played(game, stop, go_on)

    def test_sigstop_then_sigcont_is_not_played(self):
        game = Game(BINARY, arguments=("--seed", "7"))
        self.addCleanup(game.close)
        game.wait_for(lambda s: shown(s) is not None, "the board and its clock")
        pid = game.game_pid()
        self.check_time_played(game, lambda: os.kill(pid, signal.SIGSTOP), lambda: os.kill(pid, signal.SIGCONT))


if __name__ == "__main__":
    unittest.main()
