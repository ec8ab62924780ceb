#!/usr/bin/env python3
"""Takes screenshots of the windows of Tellura! for the documentation, from the real program in a private X server.

Usage: make_screenshots.py TELLURA OUTPUT_FOLDER [WINDOW...]

WINDOW is one of Form1, Form2, TS_Form2, SS_Form2, TS_Form3, TS_Form4, TS_Form5, SS_Form3, SS_Form4, SS_Form5,
SS_Form6 (default: Form1 Form2 TS_Form2 SS_Form2). Each is written as OUTPUT_FOLDER/WINDOW.png. The window has no
frame: there is no window manager to draw one.
"""

import os
import sys
import tempfile

from xsession import XSession

NORMAL_WINDOW = (749, 472)

# How a user reaches each window from the main window: steps of (window clicked on, control in twips, window that
# opens, or None when the control is an option button).
NO_SUPERSTAR = ("Form1", (5160, 1080, 2775, 255), None)
SUPERSTAR = ("Form1", (5160, 1440, 2775, 255), None)
LET_ME_BEGIN = (5160, 1800, 3975, 375)
INSTRUCTIONS = ("Form1", (5160, 2280, 3975, 375), "Form2")
GO = (7560, 480, 1575, 255)
BASE_OPTIONS = {"TS_Form3": (2760, 1080, 4455, 255), "TS_Form4": (2760, 2760, 4335, 255),
                "TS_Form5": (2760, 4440, 4335, 255)}
SUPERSTAR_OPTIONS = {"SS_Form3": (2520, 1080, 4455, 255), "SS_Form4": (2520, 2400, 4335, 255),
                     "SS_Form5": (2520, 3720, 4335, 255), "SS_Form6": (2520, 5040, 4335, 255)}


def route(name):
    if name == "Form1":
        return []
    if name == "Form2":
        return [INSTRUCTIONS]
    if name == "TS_Form2":
        return [NO_SUPERSTAR, ("Form1", LET_ME_BEGIN, "TS_Form2")]
    if name == "SS_Form2":
        return [SUPERSTAR, ("Form1", LET_ME_BEGIN, "SS_Form2")]
    if name in BASE_OPTIONS:
        return route("TS_Form2") + [("TS_Form2", BASE_OPTIONS[name], None), ("TS_Form2", GO, name)]
    if name in SUPERSTAR_OPTIONS:
        return route("SS_Form2") + [("SS_Form2", SUPERSTAR_OPTIONS[name], None), ("SS_Form2", GO, name)]
    raise SystemExit(f"unknown window {name}")


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    tellura, output = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    names = sys.argv[3:] or ["Form1", "Form2", "TS_Form2", "SS_Form2"]
    os.makedirs(output, exist_ok=True)
    for name in names:
        steps = route(name)
        # A fresh program for each window, so that every screenshot shows the window as it first opens.
        with tempfile.TemporaryDirectory(prefix="tellura-shots-") as home, XSession() as session:
            session.start([tellura], home)
            windows = {"Form1": session.wait_for_new_window(set(), "Form1", min_size=NORMAL_WINDOW)}
            for clicked, control, opens in steps:
                known = set(session.windows())
                session.click_control(windows[clicked], *control, at_left_end=opens is None)
                if opens is not None:
                    windows[opens] = session.wait_for_new_window(known, opens, min_size=NORMAL_WINDOW)
            # Let the window paint before it is photographed: move the pointer away and let the clicks settle.
            session.xdotool("mousemove", 0, 0)
            session.xdotool("sleep", "0.5")
            session.screenshot(windows[name], os.path.join(output, f"{name}.png"))
            print(f"{name}.png")
    return 0


if __name__ == "__main__":
    sys.exit(main())
