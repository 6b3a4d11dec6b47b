#!/usr/bin/env python3
"""Measures how much of a core the game's real window uses while nothing on screen moves.

Runs inside an X server (normally a virtual one: `xvfb-run -s "-screen 0 540x960x24"`), starts
the game in a window, walks it to a still screen with synthetic mouse presses (XTest), lets the
screen settle, then reads the process's user + system time from /proc/PID/stat over the sample.

    scripts/idle-cpu.py --game build/release/app/dualmind --screen packs --seconds 10

--screen is `packs` (the pack list), `preview` (the first pack's preview, whose icon floats: a
screen that changes a little every few frames) or `revealed` (the first round of the first pack,
answered and its world numbers shown). The window is 540x960 and opens centred, so the X screen must be
exactly that size for the presses to land where the controls are. Prints one line: `SCREEN CPU% over SECONDS s`.
Needs libX11 and libXtst (Debian: libx11-6, libxtst6).
"""
import argparse
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # After the command name: state is field 3, utime 14 and stime 15 (1-based, as in proc(5)).
    return (int(fields[11]) + int(fields[12])) / TICKS


class Pointer:
    def __init__(self):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("idle-cpu: no X display (run under xvfb-run)")

    def click(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XFlush(self.display)
        time.sleep(0.05)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.x11.XFlush(self.display)
        time.sleep(0.05)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x11.XFlush(self.display)


    def key(self, name):
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        for down in (1, 0):
            self.xtst.XTestFakeKeyEvent(self.display, code, down, 0)
            self.x11.XFlush(self.display)
            time.sleep(0.05)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True)
    parser.add_argument("--screen", choices=["packs", "preview", "revealed"], default="packs")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--shots", help="keep the data folder here, with an F12 screenshot of the still screen")
    args = parser.parse_args()

    data = args.shots or tempfile.mkdtemp(prefix="dualmind-idle-")
    os.makedirs(data, exist_ok=True)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    game = subprocess.Popen([args.game, "--data-dir", data, "--window", "540x960", "--ads", "never"], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        pointer = Pointer()
        time.sleep(3.0)                 # the window opens and the title fades in
        pointer.click(270, 560)         # Play
        time.sleep(2.0)
        if args.screen == "preview":
            pointer.click(270, 243)     # the first pack's row
        if args.screen == "revealed":
            pointer.click(270, 243)     # the first pack's row
            time.sleep(1.5)
            pointer.click(270, 817)     # Start
            time.sleep(4.0)
            pointer.click(270, 237)     # answer A
        time.sleep(4.0)                 # every fade and count-up has ended
        if game.poll() is not None:
            sys.exit("idle-cpu: the game exited early")
        start_cpu, start_wall = cpu_seconds(game.pid), time.monotonic()
        time.sleep(args.seconds)
        used, wall = cpu_seconds(game.pid) - start_cpu, time.monotonic() - start_wall
        print(f"{args.screen} {100.0 * used / wall:.1f}% over {wall:.1f} s "
              f"({1000.0 * used / wall / 60.0:.2f} ms a 60 Hz frame)")
        if args.shots:
            pointer.key("F12")
            time.sleep(0.5)
    finally:
        game.terminate()
        game.wait(timeout=10)
        # The save folder made for the run goes with it; one asked for with --shots is kept.
        if not args.shots:
            shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    main()
