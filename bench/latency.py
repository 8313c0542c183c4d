#!/usr/bin/env python3
"""Measures the real game on a pseudo-terminal: how fast a move is drawn,
against the echo floor, how much a redraw writes and in how many write
calls, the memory a game takes (and whether it grows while text piles up),
and how long a save's password digest takes.

    python3 bench/latency.py [path/to/maze] [--keys N] [--prompts N]

Walks the player back and forth along the way from 'S' towards 'F' (never
onto it), so that every key is answered with a redraw. A redraw has no
marker of its end: it is over when the game has made a write call and no
byte has come for a while (QUIET).

The echo floor is the least any program takes to answer a key on a
pseudo-terminal: cat in raw mode, which reads the key and writes it back.
It is measured the same way, each of its keys sent right after one of the
game's, so that both meet the same load on the machine.
"""

import argparse
import fcntl
import os
import select
import statistics
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import path_keys  # noqa: E402
from ptygame import PtyGame  # noqa: E402
from vterm import whole_board  # noqa: E402

BACK = {"d": "a", "a": "d", "s": "w", "w": "s"}
QUIET = 0.03  # seconds without a byte that end a redraw
SYNCHRONIZED = b"\x1b[?2026h"
HIDE_CURSOR = b"\x1b[?25l"
HOME_AND_ERASE = b"\x1b[H\x1b[2J"


def proc_field(pid, name, field):
    with open("/proc/%d/%s" % (pid, name)) as lines:
        for line in lines:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError("no %s in /proc/%d/%s" % (field, pid, name))


def write_calls(pid):
    return proc_field(pid, "io", "syscw")


def peak_memory_kib(pid):
    """The process's peak resident memory since it started the game. (The
    rusage of a forked child would count the Python process it was forked
    from, before exec.)"""
    return proc_field(pid, "status", "VmHWM")


def resident_kib(pid):
    return proc_field(pid, "status", "VmRSS")


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def settle(game, before):
    """Reads until the game has made a write call since before (a syscw
    count) and nothing more comes for QUIET."""
    while True:
        chunk, _ = game.read_some(QUIET)
        if not chunk and write_calls(game.pid) > before:
            return


def redraw(game, action):
    """Does action (sends a key, resizes) and reads the redraw it causes;
    returns (seconds to its first byte, its bytes, write calls)."""
    mark = len(game.output)
    before = write_calls(game.pid)
    sent = time.perf_counter()
    action()
    _, first = game.read_some(5.0)
    if first is None:
        raise AssertionError("no redraw")
    settle(game, before)
    return first - sent, bytes(game.output[mark:]), write_calls(game.pid) - before


def start_echo():
    """cat on a pseudo-terminal in raw mode, once it answers keys."""
    echo = PtyGame(None, 80, 24, command=["sh", "-c", "stty raw -echo && exec cat"])
    deadline = time.monotonic() + 10
    while termios.tcgetattr(echo.fd)[3] & termios.ECHO:
        if time.monotonic() > deadline:
            raise AssertionError("cat's terminal never left its echo")
        time.sleep(0.01)
    echo.send("x")
    echo.read_until("x", timeout=5)
    return echo


def echo_latency(echo):
    """Seconds from a key to cat's answer."""
    sent = time.perf_counter()
    echo.send("e")
    _, arrived = echo.read_some(5.0)
    if arrived is None:
        raise AssertionError("no echo")
    return arrived - sent


def start(binary, directory):
    """A game with its board up; returns (game, board, (the bytes after the
    rules that set the window up and drew the board, their write calls))."""
    game = PtyGame(binary, 120, 40, cwd=directory)
    game.read_until("   Game Rules", timeout=20)
    settle(game, 0)
    mark = len(game.output)
    before = write_calls(game.pid)
    board = game.wait_for(whole_board, "the board", timeout=20)
    settle(game, before)
    return game, board, (bytes(game.output[mark:]), write_calls(game.pid) - before)


def measure_moves(binary, count):
    with tempfile.TemporaryDirectory() as directory:
        game, board, first_drawing = start(binary, directory)
        forth = path_keys(board)[:-1]  # stop next to 'F'
        back = "".join(BACK[key] for key in reversed(forth))
        walk = ""
        while len(walk) < count:
            walk += forth + back
        walk = walk[:count]

        echo = start_echo()
        latencies, echoes, sizes, writes = [], [], [], []
        for key in walk:
            latency, drawn, calls = redraw(game, lambda: game.send(key))
            latencies.append(latency * 1e6)
            echoes.append(echo_latency(echo) * 1e6)
            sizes.append(len(drawn))
            writes.append(calls)
        echo.close()

        # A resize paints the whole window; back at the first size, the
        # board is drawn whole again.
        walked = whole_board(game.vterm)
        resizes = []
        for columns, rows in ((121, 40), (120, 40)):
            _, drawn, calls = redraw(game, lambda: game.resize(columns, rows))
            resizes.append((drawn, calls))
        if whole_board(game.vterm) != walked:
            print("warning: the board after two resizes differs from the one before", file=sys.stderr)
        peak_kib = peak_memory_kib(game.pid)
        game.send("p")
        game.wait()
        game.close()
    return latencies, echoes, sizes, writes, first_drawing, resizes, peak_kib


def measure_save(binary):
    with tempfile.TemporaryDirectory() as directory:
        game, _, _ = start(binary, directory)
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


def measure_prompts(binary, prompts, chunk=500):
    """The resident memory of a game with its board up, and after prompts
    continue prompts ('o', answered by 'x', which does nothing) have piled
    up and scrolled. Keys go in chunks while the output is read, so that
    neither side blocks."""
    with tempfile.TemporaryDirectory() as directory:
        game, board, _ = start(binary, directory)
        fresh_kib = resident_kib(game.pid)
        flags = fcntl.fcntl(game.fd, fcntl.F_GETFL)
        fcntl.fcntl(game.fd, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        pending = b""
        left = prompts
        began = time.monotonic()
        while left or pending:
            if not pending:
                pending = b"ox" * min(chunk, left)
                left -= min(chunk, left)
            readable, writable, _ = select.select([game.fd], [game.fd], [], 10.0)
            if readable:
                game.read_some(0)
            if writable:
                try:
                    pending = pending[os.write(game.fd, pending):]
                except BlockingIOError:
                    pass
        fcntl.fcntl(game.fd, fcntl.F_SETFL, flags)
        game.send("oy")  # one more prompt, answered so that the board comes back
        game.wait_for(lambda vt: whole_board(vt) == board, "the board after the prompts", timeout=120)
        seconds = time.monotonic() - began
        piled_kib = resident_kib(game.pid)
        game.send("p")
        game.wait()
        game.close()
    return fresh_kib, piled_kib, seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binary", nargs="?", default="build/maze")
    parser.add_argument("--keys", type=int, default=400, help="movement keys to time (at least 200)")
    parser.add_argument("--prompts", type=int, default=40000, help="continue prompts to pile up")
    args = parser.parse_args()
    count = max(args.keys, 200)

    latencies, echoes, sizes, writes, first_drawing, resizes, peak_kib = measure_moves(args.binary, count)
    save_seconds, save_peak_kib = measure_save(args.binary)
    fresh_kib, piled_kib, prompt_seconds = measure_prompts(args.binary, args.prompts)

    def kind(drawing):
        """Whether a redraw paints the whole window, judged by how it starts
        (a synchronized update, the cursor hidden over the board, the
        colours, home and erase)."""
        start = drawing[len(SYNCHRONIZED):] if drawing.startswith(SYNCHRONIZED) else drawing
        start = start[len(HIDE_CURSOR):] if start.startswith(HIDE_CURSOR) else start
        start = start[start.find(b"m") + 1:] if start.startswith(b"\x1b[") else start
        return "a full paint" if start.startswith(HOME_AND_ERASE) else "changes only"

    print("maze on a pseudo-terminal, %d movement keys, each answered by a redraw" % count)
    print("  key to first byte of the redraw: median %.0f us, 95th percentile %.0f us (goal: median < 1000 us)"
          % (statistics.median(latencies), percentile(latencies, 0.95)))
    print("  echo floor, cat answering a key the same way: median %.0f us, 95th percentile %.0f us"
          % (statistics.median(echoes), percentile(echoes, 0.95)))
    print("  key to redraw against the echo floor: %.2f x the median (goal: at most 1.5 x)"
          % (statistics.median(latencies) / statistics.median(echoes)))
    print("  bytes per ordinary step: median %d, most %d (goal: median <= 32)"
          % (statistics.median(sizes), max(sizes)))
    print("  write calls per redraw: median %d, most %d (goal: exactly 1)"
          % (statistics.median(writes), max(writes)))
    print("  after the rules, the window set up and the first board drawn: %d bytes in %d write calls"
          % (len(first_drawing[0]), first_drawing[1]))
    for (drawn, calls), size in zip(resizes, ("121 x 40", "120 x 40")):
        print("  after a resize to %s: %d bytes in %d write call%s (%s)"
              % (size, len(drawn), calls, "" if calls == 1 else "s", kind(drawn)))
    print("  peak resident memory of a whole game without a save: %.2f MiB (goal: < 4 MiB)" % (peak_kib / 1024))
    print("one save: confirmation to 'Save successful!' (Argon2id digest, then the file written): %.0f ms"
          % (save_seconds * 1000))
    print("  peak resident memory of a game with that save: %.1f MiB" % (save_peak_kib / 1024))
    print("%d continue prompts piled up and scrolled (%.1f s): resident memory %.2f MiB with the board up, "
          "%.2f MiB after, growth %.2f MiB (goal: < 1 MiB)"
          % (args.prompts, prompt_seconds, fresh_kib / 1024, piled_kib / 1024, (piled_kib - fresh_kib) / 1024))


if __name__ == "__main__":
    main()
