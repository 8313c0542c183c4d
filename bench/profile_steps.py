#!/usr/bin/env python3
"""Plays a number of steps of the real game on a pseudo-terminal under a
profiler, for instruction counts that repeat from run to run:

    python3 bench/profile_steps.py build/dev/maze [--steps N] -- valgrind --tool=callgrind

The game is started as the command after '--' followed by the binary, walks
the player back and forth along the way from 'S' towards 'F' (every key
answered by a redraw, each waited for), then quits. With callgrind, the
inclusive count of Game::move divided by its calls is a step's cost.
"""

import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import path_keys  # noqa: E402
from latency import BACK, redraw, settle, write_calls  # noqa: E402
from ptygame import PtyGame  # noqa: E402
from vterm import whole_board  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binary")
    parser.add_argument("--steps", type=int, default=200)
    argv = sys.argv[1:]
    split = argv.index("--") if "--" in argv else len(argv)
    args = parser.parse_args(argv[:split])
    prefix = argv[split + 1:]  # the command to run the game under
    with tempfile.TemporaryDirectory() as directory:
        game = PtyGame(args.binary, 120, 40, cwd=directory, command=[*prefix, os.path.abspath(args.binary)])
        game.read_until("   Game Rules", timeout=120)
        settle(game, 0)
        before = write_calls(game.pid)
        board = game.wait_for(whole_board, "the board", timeout=120)
        settle(game, before)
        forth = path_keys(board)[:-1]  # stop next to 'F'
        back = "".join(BACK[key] for key in reversed(forth))
        walk = ""
        while len(walk) < args.steps:
            walk += forth + back
        for key in walk[:args.steps]:
            redraw(game, lambda: game.send(key))
        game.send("p")
        game.wait(timeout=120)
        game.close()
    print("%d steps played" % args.steps)


if __name__ == "__main__":
    main()
