#!/usr/bin/env python3
"""Measures the real game on a pseudo-terminal: how fast a move is drawn,
how much a redraw writes, the memory a whole game takes and how long a
save's password digest takes.

    python3 bench/latency.py [path/to/maze] [--keys N]

Walks the player back and forth along the way from 'S' towards 'F' (never
onto it), so that every key is answered with a redraw.
"""

import argparse
import os
import re
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import path_keys  # noqa: E402
from ptygame import PtyGame, BEGIN_FRAME, END_FRAME  # noqa: E402

TOKENS = re.compile(rb"\x1b\[[0-9;]*m|\xe2\x96\x88\xe2\x96\x88|[SF0] ")
BACK = {"d": "a", "a": "d", "s": "w", "w": "s"}


def cells_of(frame):
    """The board of one drawing: rows of 'S', 'F', '0', 'green' or 'red'."""
    rows = []
    colour = None
    for line in frame.split(b"\n"):
        cells = []
        for token in TOKENS.findall(line):
            if token.startswith(b"\x1b"):
                colour = token
            elif token.startswith(b"\xe2"):
                cells.append("red" if colour.startswith(b"\x1b[31") else "green")
            else:
                cells.append(token[:1].decode())
        if len(cells) == 50:
            rows.append(cells)
    return rows


def write_calls(pid):
    with open("/proc/%d/io" % pid) as io:
        for line in io:
            if line.startswith("syscw:"):
                return int(line.split()[1])
    raise RuntimeError("no syscw in /proc/%d/io" % pid)


def peak_memory_kib(pid):
    """The process's peak resident memory since it started the game. (The
    rusage of a forked child would count the Python process it was forked
    from, before exec.)"""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM in /proc/%d/status" % pid)


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def start(binary, directory):
    game = PtyGame(binary, 120, 40, cwd=directory)
    end = game.read_until(END_FRAME, timeout=20)
    frame = game.output[game.output.rfind(BEGIN_FRAME, 0, end):end]
    return game, cells_of(bytes(frame))


def measure_moves(binary, count):
    with tempfile.TemporaryDirectory() as directory:
        game, cells = start(binary, directory)
        forth = path_keys(cells)[:-1]  # stop next to 'F'
        back = "".join(BACK[key] for key in reversed(forth))
        walk = ""
        while len(walk) < count:
            walk += forth + back
        walk = walk[:count]

        latencies, sizes, writes = [], [], []
        for key in walk:
            mark = len(game.output)
            before = write_calls(game.pid)
            sent = time.perf_counter()
            game.send(key)
            first = None
            while game.output.find(END_FRAME, mark) < 0:
                _, arrived = game.read_some(5.0)
                if arrived is None:
                    raise AssertionError("no redraw for %r" % key)
                first = first or arrived
            latencies.append((first - sent) * 1e6)
            sizes.append(game.output.find(END_FRAME, mark) + len(END_FRAME) - mark)
            writes.append(write_calls(game.pid) - before)
        peak_kib = peak_memory_kib(game.pid)
        game.send("p")
        game.wait()
        game.close()
    return latencies, sizes, writes, peak_kib


def measure_save(binary):
    with tempfile.TemporaryDirectory() as directory:
        game, _ = start(binary, directory)
        game.send("v")
        game.read_until("username: ")
        game.send("bench\n")
        game.read_until("password: ")
        game.send("secret\n")
        game.read_until("again: ")
        mark = len(game.output)
        sent = time.perf_counter()
        game.send("secret\n")
        while b"Save successful!" not in game.output[mark:]:
            _, arrived = game.read_some(10.0)
            if arrived is None:
                raise AssertionError("the save did not finish")
        seconds = arrived - sent
        peak_kib = peak_memory_kib(game.pid)
        game.send("p")
        game.wait()
        game.close()
    return seconds, peak_kib


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binary", nargs="?", default="build/maze")
    parser.add_argument("--keys", type=int, default=400, help="movement keys to time (at least 200)")
    args = parser.parse_args()
    count = max(args.keys, 200)

    latencies, sizes, writes, peak_kib = measure_moves(args.binary, count)
    save_seconds, save_peak_kib = measure_save(args.binary)

    print("maze on a pseudo-terminal, %d movement keys, each answered by a redraw" % count)
    print("  key to first byte of the redraw: median %.0f us, 95th percentile %.0f us (target: median < 1000 us)"
          % (statistics.median(latencies), percentile(latencies, 0.95)))
    print("  bytes per redraw: median %d, 95th percentile %d"
          % (statistics.median(sizes), percentile(sizes, 0.95)))
    print("  write calls per redraw: median %d, 95th percentile %d, most %d (target: exactly 1)"
          % (statistics.median(writes), percentile(writes, 0.95), max(writes)))
    print("  peak resident memory of a whole game without a save: %.2f MiB (target: < 4 MiB)" % (peak_kib / 1024))
    print("one save: confirmation to 'Save successful!' (Argon2id digest, then the file written): %.0f ms"
          % (save_seconds * 1000))
    print("  peak resident memory of a game with that save: %.1f MiB" % (save_peak_kib / 1024))


if __name__ == "__main__":
    main()
