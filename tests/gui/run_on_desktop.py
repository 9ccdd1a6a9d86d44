#!/usr/bin/env python3
"""Runs a GUI test on a display of its own with a window manager, as a user's desktop has one:
a virtual X server (Xvfb) on the first free display and openbox on it, both ended afterwards.
What only a real display shows (what is on the screen, the window class) is tested there.

  run_on_desktop.py TEST [ARGUMENTS...]

Without Xvfb or openbox it says so and exits with 77, which CTest counts as skipped."""
import os
import shutil
import subprocess
import sys
import time

SKIPPED = 77
SCREEN = "1400x900x24"


def wait_for_window_manager(env, deadline):
    """openbox sets _NET_SUPPORTING_WM_CHECK on the root window once it manages the display."""
    while time.monotonic() < deadline:
        shown = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                               capture_output=True, text=True)
        if shown.returncode == 0 and "window id" in shown.stdout:
            return True
        time.sleep(0.05)
    return False


def main():
    test = sys.argv[1:]
    missing = [tool for tool in ("Xvfb", "openbox", "xprop") if shutil.which(tool) is None]
    if missing:
        print("SKIP: %s not installed: the test needs a virtual display with a window manager "
              "(scripts/packages.txt lists xvfb, openbox and x11-utils)" % ", ".join(missing))
        return SKIPPED
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN,
                               "-nolisten", "tcp"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    manager = None
    try:
        with os.fdopen(read_end) as announced:
            display = announced.readline().strip()
        if not display:
            print("Xvfb did not start")
            return 1
        env = dict(os.environ, DISPLAY=":" + display, QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)
        manager = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for_window_manager(env, time.monotonic() + 20):
            print("openbox did not take the display :%s" % display)
            return 1
        return subprocess.run(test, env=env).returncode
    finally:
        for process in (manager, server):
            if process is not None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


if __name__ == "__main__":
    sys.exit(main())
