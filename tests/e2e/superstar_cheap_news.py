#!/usr/bin/env python3
"""End to end, as a user does it: the real program in a real X server, driven by mouse clicks and key presses.

Form1 -> "Yes, I have Superstar" -> "Let me Begin!" -> "Television - Cheap" -> "Tellura!" -> the Cheap editor;
"Open Image" with a picture typed into the file dialog, "Change Screen", "News", "Save TV" twice: once accepting the
name that the save dialog proposes, once typing a full path. Both files must equal, pixel for pixel, what
tellura-compose writes for the same picture.

Usage: superstar_cheap_news.py TELLURA TELLURA_COMPOSE
"""

import os
import subprocess
import sys
import tempfile

from xsession import DriverError, XSession, wait_for

SPRITE_NAME = "News_large_front_p.bmp"

# Controls, in twips (left, top, width, height), as the windows place them.
FORM1_SUPERSTAR = (5160, 1440, 2775, 255)  # Option1 "Yes, I have Superstar"
FORM1_LET_ME_BEGIN = (5160, 1800, 3975, 375)  # Command6
CHOOSER_CHEAP = (2520, 2400, 4335, 255)  # SS_Form2 OptCheap "Television - Cheap"
CHOOSER_GO = (7560, 480, 1575, 255)  # SS_Form2 Command1 "Tellura!"
EDITOR_OPEN_IMAGE = (3840, 480, 1695, 375)  # SS_Form4 Command1
EDITOR_CHANGE_SCREEN = (5640, 480, 1695, 375)  # SS_Form4 Command2
EDITOR_NEWS = (5520, 2280, 1215, 255)  # SS_Form4 OptNews
EDITOR_SAVE_TV = (3480, 5280, 5655, 375)  # SS_Form4 Command3

NORMAL_WINDOW = (749, 472)


def make_picture(path):
    """A picture with a different colour in each corner, so that a squeeze to the wrong size or a flip shows."""
    subprocess.run(["convert", "-size", "64x48", "xc:", "-sparse-color", "Bilinear",
                    "0,0 red 63,0 lime 0,47 blue 63,47 yellow", "-quality", "92", path], check=True, timeout=60)


def file_complete(path):
    return os.path.isfile(path) and os.path.getsize(path) > 0


def same_pixels(expected, actual):
    """Compares two bitmaps pixel for pixel with ImageMagick; returns a description of the difference or None."""
    sizes = [subprocess.run(["identify", "-format", "%wx%h", path], capture_output=True, text=True, check=True,
                            timeout=60).stdout for path in (expected, actual)]
    if sizes[0] != sizes[1] or sizes[0] != "136x384":
        return f"sizes differ: expected {sizes[0]}, got {sizes[1]}"
    result = subprocess.run(["compare", "-metric", "AE", expected, actual, "null:"], capture_output=True, text=True,
                            timeout=60)
    differing = result.stderr.strip()
    if result.returncode != 0 or differing != "0":
        return f"{differing} pixels differ"
    return None


def open_dialog_and_enter(session, known, what, path=None):
    """Waits for a file dialog, then either accepts what it proposes (path None) or types path into its name field,
    and presses Enter until the dialog has closed."""
    dialog = session.wait_for_new_window(known, what)
    session.focus(dialog)
    if path is not None:
        session.key("ctrl+a")  # the name field may hold a proposed name
        session.type_text(path)
    # The first Enter may only close the name field's completion list; press again while the dialog stays.
    for _ in range(5):
        session.key("Return")
        try:
            session.wait_until_gone(dialog, f"{what} to close", timeout=5)
            return
        except DriverError:
            session.focus(dialog)
    raise DriverError(f"{what} did not close")


def run(tellura, compose):
    with tempfile.TemporaryDirectory(prefix="tellura-e2e-") as work:
        home = os.path.join(work, "home")
        typed_folder = os.path.join(work, "typed")
        expected_folder = os.path.join(work, "expected")
        for folder in (home, typed_folder, expected_folder):
            os.makedirs(folder)
        picture = os.path.join(work, "corners.jpg")
        make_picture(picture)

        subprocess.run([compose, "--edition", "superstar", "--television", "cheap", "--channel", "news",
                        "--output-dir", expected_folder, picture], check=True, timeout=60, stdout=subprocess.DEVNULL)
        expected = os.path.join(expected_folder, SPRITE_NAME)
        if not file_complete(expected):
            raise DriverError(f"tellura-compose did not write {SPRITE_NAME}")

        with XSession() as session:
            session.start([tellura], home)
            main = session.wait_for_new_window(set(), "the main window Form1", min_size=NORMAL_WINDOW)
            if session.title(main) != "Tellura!":
                raise DriverError(f"the main window is titled {session.title(main)!r}")

            session.click_control(main, *FORM1_SUPERSTAR, at_left_end=True)
            session.click_control(main, *FORM1_LET_ME_BEGIN)
            chooser = session.wait_for_new_window({main}, "the Superstar chooser SS_Form2", min_size=NORMAL_WINDOW)

            session.click_control(chooser, *CHOOSER_CHEAP, at_left_end=True)
            session.click_control(chooser, *CHOOSER_GO)
            editor = session.wait_for_new_window({main, chooser}, "the Cheap editor SS_Form4",
                                                 min_size=NORMAL_WINDOW)
            known = {main, chooser, editor}

            session.click_control(editor, *EDITOR_OPEN_IMAGE)
            open_dialog_and_enter(session, known, "the open dialog", picture)
            session.click_control(editor, *EDITOR_CHANGE_SCREEN)
            session.click_control(editor, *EDITOR_NEWS, at_left_end=True)

            # The save dialog proposes the exported sprite's name; the first time it opens in the home folder.
            session.click_control(editor, *EDITOR_SAVE_TV)
            open_dialog_and_enter(session, known, "the save dialog")
            proposed = os.path.join(home, SPRITE_NAME)
            wait_for(f"{SPRITE_NAME} in the home folder", lambda: file_complete(proposed))

            typed = os.path.join(typed_folder, SPRITE_NAME)
            session.click_control(editor, *EDITOR_SAVE_TV)
            open_dialog_and_enter(session, known, "the save dialog", typed)
            wait_for(f"{typed}", lambda: file_complete(typed))
            session.check_running()

        failures = [f"{path}: {difference}" for path in (proposed, typed)
                    if (difference := same_pixels(expected, path)) is not None]
        if failures:
            raise DriverError("the saved sprite is not what tellura-compose makes: " + "; ".join(failures))


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        run(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]))
    except (DriverError, subprocess.CalledProcessError, subprocess.TimeoutExpired) as error:
        print(f"FAIL: {error}", file=sys.stderr)
        return 1
    print("PASS: the saved sprite equals tellura-compose's, pixel for pixel")
    return 0


if __name__ == "__main__":
    sys.exit(main())
