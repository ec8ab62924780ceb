#!/usr/bin/env python3
"""Tests the Windows build of Tellura! under Wine, in a Wine prefix of its own.

Usage: wine_tests.py WINDOWS_OUT LINUX_BUILD [--screenshot PNG] [--screenshot-dir DIR] [--only STEP...]

WINDOWS_OUT is the output folder of packaging/windows/build.sh (build-windows/), LINUX_BUILD a build folder of the
same tree on Linux, whose tellura-compose writes the reference sprites. The steps:

  (always)   both executables carry the program's icon and a version resource;
  unit       the compositing and composer tests built for Windows run as .exe (offscreen platform) and pass;
  compose    tellura-compose.exe from the portable ZIP writes the same bytes as the Linux build for a table of PNG and BMP
             pictures, televisions and both depths, and from JPEGs pixels within one level; what it prints about files
             named with non-ASCII letters is UTF-8 through a pipe and shows right in a console; it answers --help
             and --version through a pipe, the help in lines of at most 79 columns;
  gui        tellura.exe from the ZIP starts in a private X server and shows its main window (--screenshot writes a picture of it);
             the font test runs with the Windows platform, whose theme has fonts of its own for message boxes, tool tips
             and menus, and so do the tests of the seven screen editors and of the window that puts a picture on any
             object; at 150 % (144 dots per inch) the preview test runs there too, and the program's preview window of
             the Expensive television holds the picture and its whole caption; at 150 % on a screen of 1366 x 768, the
             Expensive Superstar editor is drawn smaller and lies wholly on the screen, and the window for any object
             fits it, opens an export folder and a picture through its dialogs and saves every zoom;
  installer  the installer installs silently, per user into a folder with spaces and non-ASCII letters and for all
             users into Program Files; the installed composer reads and writes in such folders; the uninstaller
             removes everything the installer put there and nothing else; run page by page in a private X server,
             the installer shows our picture beside its finish page.

--screenshot-dir DIR writes pictures of the preview at 144 dots per inch, of the Expensive Superstar editor and of
the window for any object at 150 % on a screen of 1366 x 768, and of the installer's folder and finish pages into DIR.

Prints one line per check and exits non-zero when any fails.
"""

import argparse
import fcntl
import filecmp
import os
import pty
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
DATA = os.path.join(REPO, "tests", "data")
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))

failures = []


def check(ok, what, detail=""):
    print(f"{'PASS' if ok else 'FAIL'}  {what}{f': {detail}' if detail and not ok else ''}", flush=True)
    if not ok:
        failures.append(what)
    return ok


class Wine:
    """A fresh 64-bit Wine prefix, and programs run in it."""

    def __init__(self, prefix):
        self.prefix = prefix
        shutil.rmtree(prefix, ignore_errors=True)
        self.env = dict(os.environ)
        self.env.update(WINEPREFIX=prefix, WINEARCH="win64", WINEDEBUG="-all", LANG="C.UTF-8",
                        # No Mono or Gecko download dialogs, and no menu entries on this machine for the shortcuts.
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        for leftover in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_PLUGIN_PATH", "WINEPATH"):
            self.env.pop(leftover, None)
        self.wine = shutil.which("wine") or shutil.which("wine64")
        if not self.wine:
            raise SystemExit("wine is not installed (scripts/packages.sh lists it)")
        subprocess.run([self.wine, "wineboot", "--init"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=600, check=True)
        self.wait()
        self.drive_c = os.path.join(prefix, "drive_c")
        self.user = os.environ.get("USER") or os.path.basename(
            next(d for d in os.listdir(os.path.join(self.drive_c, "users")) if d != "Public"))

    def run(self, arguments, extra_env=None, cwd=None, timeout=600):
        env = dict(self.env)
        env.update(extra_env or {})
        return subprocess.run([self.wine, *arguments], env=env, cwd=cwd, capture_output=True, timeout=timeout)

    def wait(self):
        """Waits until every program of the prefix has ended."""
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=600)

    def unix(self, windows_path):
        """C:\\x\\y as a path of this machine."""
        assert windows_path[:3].upper() == "C:\\", windows_path
        return os.path.join(self.drive_c, *windows_path[3:].split("\\"))

    def reg_exists(self, key):
        return self.run(["reg", "query", key], timeout=120).returncode == 0


def windows_path(unix_path):
    """Wine's Z: drive is the machine's root folder."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


def cache_value(build, name):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].strip()
    return ""


def unpack_zip(out, scratch):
    """The portable ZIP unpacked into a folder of its own: what a user gets, with nothing from the build around it."""
    zips = [f for f in os.listdir(out) if f.endswith("-win64.zip")]
    if len(zips) != 1:
        raise SystemExit(f"no Tellura-*-win64.zip in {out}: run packaging/windows/build.sh first")
    target = os.path.join(scratch, "portable")
    with zipfile.ZipFile(os.path.join(out, zips[0])) as archive:
        archive.extractall(target)
    folders = os.listdir(target)
    if len(folders) != 1:
        raise SystemExit(f"{zips[0]} does not hold one folder: {folders}")
    return os.path.join(target, folders[0])


# --- the executables' resources ----------------------------------------------------------------------------------------

def icon_images(path):
    """The images of an .ico file, as the bytes that a Windows executable's icon resources store them."""
    with open(path, "rb") as file:
        data = file.read()
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    assert kind == 1, f"{path} is not an icon"
    images = []
    for index in range(count):
        size, offset = struct.unpack_from("<II", data, 6 + 16 * index + 8)
        images.append(data[offset:offset + size])
    return images


def resource_tests(portable, version):
    images = icon_images(os.path.join(REPO, "assets", "tellura.ico"))
    for exe in ("tellura.exe", "tellura-compose.exe"):
        with open(os.path.join(portable, exe), "rb") as file:
            data = file.read()
        check(all(image in data for image in images), f"{exe} carries all {len(images)} images of tellura.ico")
        # Version resources are UTF-16 strings.
        texts = [text.encode("utf-16-le") for text in ("ProductName", "Tellura!", "FileDescription", "ProductVersion",
                                                          version, "OriginalFilename", exe)]
        check(all(text in data for text in texts), f"{exe} has a version resource (Tellura! {version})")


# --- unit tests ------------------------------------------------------------------------------------------------------

UNIT_TESTS = ["tst_skewpicbox", "tst_catalogue", "tst_picturesurface", "tst_picturefiles", "tst_exportdescription",
              "tst_exportfolder", "tst_face", "tst_framing", "tst_facesampler", "tst_facesfile", "tst_preview",
              "tst_assets", "tst_compose", "tst_console", "tst_faceview", "tst_composearguments"]


def test_environment(out, stage):
    """What a test built for Windows needs to run under Wine: the runtime DLLs of the portable folder and Qt Test of
    the Qt install on its path, and the Qt install's plug-ins. Wine does not hand QT_PLUGIN_PATH on to Windows
    programs: a qt.conf beside the tests names them."""
    build = os.path.join(out, "build")
    qt = cache_value(build, "TELLURA_QT_MINGW")
    with open(os.path.join(build, "qt.conf"), "w", encoding="utf-8") as conf:
        conf.write(f"[Paths]\nPrefix = {windows_path(qt).replace(chr(92), '/')}\nPlugins = plugins\n")
    return {"WINEPATH": ";".join([windows_path(stage), windows_path(os.path.join(qt, "bin"))])}


def run_unit_test(wine, out, test, env, scratch, what=None):
    """Runs one Qt Test executable of the Windows build and checks that it passes."""
    what = what or f"unit test {test}.exe"
    exe = os.path.join(out, "build", test + ".exe")  # a Windows build keeps every executable at the top
    if not os.path.exists(exe):
        check(False, what, "not built")
        return
    started = time.monotonic()
    # Qt Test's results go into a file: run by Wine, its standard output does not reach a pipe.
    log = os.path.join(scratch, test + ".txt")
    if os.path.exists(log):
        os.remove(log)
    result = wine.run([exe, "-o", windows_path(log) + ",txt"], env, cwd=os.path.dirname(exe), timeout=900)
    output = ""
    if os.path.exists(log):
        with open(log, encoding="utf-8", errors="replace") as file:
            output = file.read()
    totals = next((line for line in output.splitlines() if line.startswith("Totals:")), "no totals")
    ok = result.returncode == 0 and "Totals:" in output
    check(ok, f"{what} ({totals}, {time.monotonic() - started:.0f} s)",
          "\n" + output[-4000:] + result.stderr.decode("utf-8", "replace")[-2000:])


def unit_tests(wine, out, stage, scratch):
    env = dict(test_environment(out, stage), QT_QPA_PLATFORM="offscreen")
    for test in UNIT_TESTS:
        run_unit_test(wine, out, test, env, scratch)


# --- the composer against the Linux build ----------------------------------------------------------------------------

# picture (None: the switched-off screen), edition, television, tile, channel
EXACT_TABLE = [
    ("rose.png", "superstar", "cheap", None, "news"),
    ("rose.bmp", "base", "expensive", "left", "action"),
    ("rle8.bmp", "superstar", "wall-mount", "right", "sports"),
    ("rle8.png", "superstar", "expensive", "right", "studio"),
    ("rose.png", "base", "moderate", None, "romance"),
    ("rose.gif", "superstar", "wall-mount", "left", "discovery"),
    (None, "base", "cheap", None, "horror"),
]
JPEG_TABLE = [
    ("rose.jpg", "superstar", "moderate", None, "discovery"),
    ("exif-rotate-90.jpg", "base", "expensive", "right", "cartoon"),
]


def compose_arguments(picture, edition, television, tile, channel, depth, output, path_of):
    arguments = ["--edition", edition, "--television", television, "--channel", channel, "--depth", str(depth),
                 "--output-dir", output]
    if tile:
        arguments += ["--tile", tile]
    if picture:
        arguments.append(path_of(os.path.join(DATA, picture)))
    return arguments


def bitmap_pixels(path):
    """The pixels of an uncompressed 8-bit (palette) or 24-bit BMP, as the composer writes them: (r, g, b) tuples."""
    with open(path, "rb") as file:
        data = file.read()
    offset, = struct.unpack_from("<I", data, 10)
    header_size, width, height, _, bits, compression, _, _, _, used = struct.unpack_from("<IiiHHIIiiI", data, 14)
    assert compression == 0 and bits in (8, 24), f"{path}: not an uncompressed 8- or 24-bit bitmap"
    palette_at = 14 + header_size
    palette = [(data[palette_at + 4 * i + 2], data[palette_at + 4 * i + 1], data[palette_at + 4 * i])
               for i in range(used or 256)] if bits == 8 else []
    stride = (width * bits // 8 + 3) // 4 * 4
    pixels = []
    for row in range(abs(height)):
        start = offset + row * stride
        if bits == 8:
            pixels += [palette[index] for index in data[start:start + width]]
        else:
            pixels += [(data[start + 3 * x + 2], data[start + 3 * x + 1], data[start + 3 * x]) for x in range(width)]
    return (width, abs(height)), pixels


def max_level_difference(first, second):
    size_a, a = bitmap_pixels(first)
    size_b, b = bitmap_pixels(second)
    if size_a != size_b:
        return 256
    return max(max(abs(x - y) for x, y in zip(p, q)) for p, q in zip(a, b))


def compose_tests(wine, linux_build, stage, scratch):
    linux = os.path.join(linux_build, "tools", "compose", "tellura-compose")
    windows = os.path.join(stage, "tellura-compose.exe")
    for table, exact in ((EXACT_TABLE, True), (JPEG_TABLE, False)):
        for row in table:
            for depth in (8, 24):
                name = f"{row[0] or 'no picture'} on {row[1]} {row[2]}{' ' + row[3] if row[3] else ''} " \
                       f"{row[4]}, {depth}-bit"
                linux_out = tempfile.mkdtemp(dir=scratch)
                windows_out = tempfile.mkdtemp(dir=scratch)
                a = subprocess.run([linux, *compose_arguments(*row, depth, linux_out, lambda p: p)],
                                   capture_output=True, timeout=120)
                b = wine.run([windows, *compose_arguments(*row, depth, windows_path(windows_out), windows_path)],
                             timeout=300)
                files = sorted(os.listdir(linux_out))
                if a.returncode != 0 or b.returncode != 0 or len(files) != 1 \
                        or files != sorted(os.listdir(windows_out)):
                    check(False, f"composer: {name}", f"Linux status {a.returncode} {a.stderr!r} wrote {files}, "
                          f"Windows status {b.returncode} {b.stderr!r} wrote {sorted(os.listdir(windows_out))}")
                    continue
                first, second = (os.path.join(d, files[0]) for d in (linux_out, windows_out))
                same = filecmp.cmp(first, second, shallow=False)
                if exact:
                    detail = ""
                    if not same:
                        with open(first, "rb") as a_file, open(second, "rb") as b_file:
                            a_bytes, b_bytes = a_file.read(), b_file.read()
                        differing = [i for i, (x, y) in enumerate(zip(a_bytes, b_bytes)) if x != y]
                        detail = (f"{len(differing)} byte(s) differ from offset {differing[0] if differing else '-'}"
                                  f" (sizes {len(a_bytes)} and {len(b_bytes)}), the pixels' colours are "
                                  f"{max_level_difference(first, second)} level(s) apart")
                    check(same, f"composer: {name}: {files[0]} byte-identical", detail)
                else:
                    levels = 0 if same else max_level_difference(first, second)
                    check(levels <= 1, f"composer: {name}: {files[0]} "
                                       f"{'byte-identical' if same else f'within {levels} level(s)'}",
                          f"{levels} levels apart")


def in_console(wine, arguments, timeout=300):
    """Runs a program of the prefix on a terminal of its own, where Wine gives it a console and draws what the console
    shows onto the terminal. Returns the exit status and the text shown, without the terminal's control sequences."""
    master, terminal = pty.openpty()
    # Wide enough that no line of the test wraps.
    fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 500, 0, 0))
    program = subprocess.Popen([wine.wine, *arguments], env=wine.env, stdin=terminal, stdout=terminal,
                               stderr=terminal, close_fds=True)
    os.close(terminal)
    shown = b""
    deadline = time.monotonic() + timeout
    quiet_since = None
    try:
        # Until every process holding the terminal has closed it, or the program has ended and nothing more came for
        # a few seconds (Wine's console and server may outlive it).
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.5)
            if ready:
                try:
                    chunk = os.read(master, 65536)
                except OSError:  # EIO: nobody holds the terminal any more
                    break
                if not chunk:
                    break
                shown += chunk
                quiet_since = None
            elif program.poll() is not None:
                quiet_since = quiet_since or time.monotonic()
                if time.monotonic() - quiet_since > 3:
                    break
    finally:
        if program.poll() is None:
            program.kill()
        program.wait()
        os.close(master)
    text = shown.decode("utf-8", "replace")
    # The console moves the cursor over blanks instead of writing them.
    text = re.sub(r"\x1b\[(\d*)C", lambda m: " " * int(m.group(1) or 1), text)
    text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07", "", text)
    return program.returncode, text


def text_tests(wine, stage, scratch, version):
    """What the composer prints: file names with non-ASCII letters and the curly quotes of its messages as UTF-8
    through a pipe and as themselves in a console (which showed each such letter as two or three others when the
    composer printed UTF-8 through the C runtime), and the composer's help in lines that fit a console of 80
    columns."""
    composer = os.path.join(stage, "tellura-compose.exe")
    folder = os.path.join(scratch, "Fernseher ü")
    os.makedirs(folder)
    picture = os.path.join(folder, "Bild “grün”.png")
    shutil.copy(os.path.join(DATA, "rose.png"), picture)
    missing = windows_path(os.path.join(folder, "fehlt ü.png"))
    quoted_missing = "“fehlt ü.png”"  # the message names the file; the folder is the user's
    arguments = ["--edition", "superstar", "--television", "cheap", "--channel", "news", "--output-dir",
                 windows_path(folder)]
    written = windows_path(os.path.join(folder, "News_large_front_p.bmp"))

    piped = wine.run([composer, *arguments, windows_path(picture)], timeout=300)
    check(piped.returncode == 0 and piped.stdout == (written + "\r\n").encode("utf-8"),
          "composer: the path it wrote, with non-ASCII letters, reaches a pipe as UTF-8",
          f"status {piped.returncode}, stdout {piped.stdout!r}, stderr {piped.stderr!r}")
    piped = wine.run([composer, *arguments, missing], timeout=300)
    check(piped.returncode == 1 and quoted_missing.encode("utf-8") in piped.stderr,
          "composer: its message about a missing picture, curly quotes and non-ASCII letters, reaches a pipe as UTF-8",
          f"status {piped.returncode}, stderr {piped.stderr!r}")

    status, shown = in_console(wine, [composer, *arguments, windows_path(picture)])
    check(status == 0 and written in shown, "composer: a console shows the path it wrote with its non-ASCII letters",
          f"status {status}, shown {shown!r}")
    status, shown = in_console(wine, [composer, *arguments, missing])
    check(status == 1 and quoted_missing in shown,
          "composer: a console shows its message about a missing picture with curly quotes and non-ASCII letters",
          f"status {status}, shown {shown!r}")

    # (tellura.exe, a program with windows, shows its help and version in a message box unless a Windows program
    # started it with handles of its own, which neither Wine's cmd nor a Linux shell does.)
    answer = wine.run([composer, "--version"], timeout=300)
    check(answer.returncode == 0 and answer.stdout == f"tellura-compose {version}\r\n".encode(),
          "composer: --version answers through a pipe", f"status {answer.returncode}, {answer.stdout!r}")
    answer = wine.run([composer, "--help"], timeout=300)
    text = answer.stdout.decode("utf-8", "replace")
    wide = [line for line in text.split("\r\n") if len(line) > 79]
    check(answer.returncode == 0 and "--version" in text and not wide,
          "composer: --help answers through a pipe in lines of at most 79 columns",
          f"status {answer.returncode}, lines wider than 79: {wide}, {answer.stdout[:300]!r}")


# --- the program's window --------------------------------------------------------------------------------------------

# Controls the tests click, in twips from the client area's top-left corner, as the window layouts place them.
NO_SUPERSTAR = (5160, 1080, 2775, 255)  # Form1: "No, I don't have Superstar"
LET_ME_BEGIN = (5160, 1800, 3975, 375)  # Form1
GO = (7560, 480, 1575, 255)  # TS_Form2: "Tellura!", the Expensive television selected
TS_FORM3_CHANGE_SCREEN = (6960, 720, 2175, 375)
TS_FORM3_PREVIEW = (4470, 270, 780, 240)
HAS_SUPERSTAR = (5160, 1440, 2775, 255)  # Form1: "Yes, I have Superstar"
ANY_OTHER_OBJECT = (6960, 5925, 2175, 375)  # both choosers
NORMAL_WINDOW = (749, 472)
LARGE_WINDOW = (814, 563)
SMALL_SCREEN = (1366, 768)


def set_dpi(wine, dpi):
    """The resolution Windows programs of the prefix start with: 96 is 100 %, 144 is 150 %."""
    for key in (r"HKCU\Control Panel\Desktop", r"HKEY_CURRENT_CONFIG\Software\Fonts"):
        wine.run(["reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"], timeout=120)
    wine.wait()


class WineProgram:
    """tellura.exe (or another program) run by Wine in an X session, found and driven through its windows' titles."""

    def __init__(self, wine, session, command, cwd):
        from xsession import DriverError
        self.error = DriverError
        self.session = session
        self.env = dict(session.env)
        self.env.pop("QT_QPA_PLATFORM", None)  # the Windows platform plug-in, drawn by Wine into the X server
        self.env.update({k: v for k, v in wine.env.items() if k.startswith("WINE")})
        self.wine = wine
        self.process = subprocess.Popen([wine.wine, *command], env=self.env, cwd=cwd, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def windows(self, title):
        """The visible windows whose title matches the regular expression `title`, with their sizes."""
        if self.process.poll() is not None:
            raise self.error(f"the program ended with status {self.process.returncode}")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], env=self.env,
                               capture_output=True, text=True).stdout.split()
        return {int(window): tuple(self.session.geometry(int(window))[2:]) for window in found}

    def wait_for_window(self, title, what, min_size=(200, 150), known=(), timeout=120):
        from xsession import wait_for

        def window():
            return next((w for w, (width, height) in self.windows(title).items()
                         if w not in known and width >= min_size[0] and height >= min_size[1]), None)
        return wait_for(what, window, timeout=timeout, interval=0.2)

    def click(self, window, control, scale, at_left_end=False):
        """Clicks a control given in twips, at its centre or, for an option, at its circle; `scale` is the screen's."""
        left, top, width, height = control
        x = left / 15 + (8 if at_left_end else width / 15 / 2)
        y = top / 15 + height / 15 / 2
        self.session.click_at(window, round(x * scale), round(y * scale))

    def windows_now(self):
        """The ids of the visible windows, or None when one vanished while they were being listed."""
        try:
            return set(self.windows(""))
        except self.error:
            return None

    def screenshot(self, window, path):
        """Writes the window as a picture, in the format its name ends with, at 8 bits a colour."""
        time.sleep(2)  # let Wine finish painting
        self.session.xdotool("mousemove", 0, 0)
        subprocess.run(["import", "-window", str(window), "-depth", "8", path], env=self.env, check=True, timeout=60)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        subprocess.run(["wineserver", "-k"], env=self.wine.env, timeout=60)


def read_ppm(path):
    """A binary PPM (P6) picture, as ImageMagick writes it: (width, height, a function giving the (r, g, b) at x, y)."""
    with open(path, "rb") as file:
        data = file.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    assert fields[0] == b"P6" and fields[3] == b"255", f"{path} is not an 8-bit binary PPM"
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:]

    def pixel(x, y):
        offset = 3 * (y * width + x)
        return tuple(pixels[offset:offset + 3])
    return width, height, pixel


def preview_layout_problems(shot, picture_size, scale):
    """What is wrong with a screenshot of the preview window showing a picture of `picture_size` at `scale`: the window
    as wide as the picture, the picture's floor (whose last rows nothing stands on) free of the caption, and below it
    the caption's text with its margin all round."""
    width, height, pixel = shot
    picture_width, picture_height = round(picture_size[0] * scale), round(picture_size[1] * scale)
    if abs(width - picture_width) > 1:
        return f"the window is {width} pixels wide, the picture {picture_width}"
    if height <= picture_height:
        return f"the window is {height} pixels high, the picture alone {picture_height}"
    floor = (128, 128, 128)
    covered = [(x, y) for y in range(picture_height - 8, picture_height) for x in range(width) if pixel(x, y) != floor]
    if covered:
        return f"{len(covered)} pixel(s) of the picture's floor are drawn over, the first at {covered[0]}"
    background = pixel(width - 1, height - 1)
    text_rows = [y for y in range(picture_height, height) if any(pixel(x, y) != background for x in range(width))]
    if not text_rows:
        return "the caption shows no text"
    margin = 3  # of 6 pixels at 100 %
    if text_rows[0] < picture_height + margin or text_rows[-1] > height - 1 - margin:
        return f"the caption's text runs from row {text_rows[0]} to {text_rows[-1]} of rows {picture_height} to " \
               f"{height - 1}: no margin left"
    return None


def preview_picture_size(linux_build, scratch):
    """The size of the Expensive television's preview, from the Linux composer: the same picture as the editor's."""
    path = os.path.join(scratch, "expensive-preview.png")
    subprocess.run([os.path.join(linux_build, "tools", "compose", "tellura-compose"), "--edition", "base",
                    "--television", "expensive", "--tile", "left", "--channel", "action", "--preview", path],
                   capture_output=True, timeout=120, check=True)
    with open(path, "rb") as file:
        header = file.read(24)
    return struct.unpack(">II", header[16:24])


def main_window_test(wine, session, stage, screenshot, scratch):
    program = WineProgram(wine, session, [os.path.join(stage, "tellura.exe")], scratch)
    try:
        window = program.wait_for_window("^Tellura!$", "the main window of tellura.exe", min_size=(600, 400))
        width, height = program.windows("^Tellura!$")[window]
        check(True, f"gui: tellura.exe shows its main window ({width} x {height})")
        if screenshot:
            program.screenshot(window, screenshot)
            print(f"      screenshot: {screenshot}")
    finally:
        program.stop()


def preview_test(wine, session, stage, picture_size, scale, screenshot_dir, scratch):
    """Opens the Expensive editor, pastes its screen and opens the preview, as a user does."""
    what = f"gui at {round(scale * 100)} %: the preview window holds the picture and its whole caption"
    program = WineProgram(wine, session, [os.path.join(stage, "tellura.exe")], scratch)
    try:
        normal = (int(NORMAL_WINDOW[0] * scale), int(NORMAL_WINDOW[1] * scale))
        form1 = program.wait_for_window("^Tellura!$", "the main window", min_size=normal)
        program.click(form1, NO_SUPERSTAR, scale, at_left_end=True)
        program.click(form1, LET_ME_BEGIN, scale)
        chooser = program.wait_for_window("^Tellura!$", "the chooser", min_size=normal, known={form1})
        program.click(chooser, GO, scale)
        editor = program.wait_for_window("^Tellura!$", "the Expensive editor", min_size=normal,
                                         known={form1, chooser})
        program.click(editor, TS_FORM3_CHANGE_SCREEN, scale)
        program.click(editor, TS_FORM3_PREVIEW, scale)
        preview = program.wait_for_window("Preview$", "the preview window")
        shot = os.path.join(scratch, "preview.ppm")
        program.screenshot(preview, shot)
        problem = preview_layout_problems(read_ppm(shot), picture_size, scale)
        check(problem is None, what, problem or "")
        if screenshot_dir:
            path = os.path.join(screenshot_dir, f"windows-Preview-{round(96 * scale)}dpi.png")
            subprocess.run(["convert", shot, "-strip", path], check=True, timeout=60)
            print(f"      screenshot: {path}")
    finally:
        program.stop()


def write_indexed_bitmap(path, width, height, palette, index_at):
    """An uncompressed 8-bit bitmap, bottom-up, of `palette`'s (r, g, b) colours; index_at(x, y) gives each pixel."""
    stride = (width + 3) // 4 * 4
    rows = [bytes(index_at(x, y) for x in range(width)) + bytes(stride - width) for y in range(height - 1, -1, -1)]
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette) + bytes(4 * (256 - len(palette)))
    offset = 14 + 40 + len(colours)
    with open(path, "wb") as file:
        file.write(b"BM" + struct.pack("<IHHI", offset + stride * height, 0, 0, offset))
        file.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, stride * height, 2835, 2835, 256, 0))
        file.write(colours + b"".join(rows))


def painting_export(folder):
    """A painting on a wall that runs up to the right, exported as the object tool does with "All Zooms": the
    description Painting.xml and the three frames of its front view, 8-bit, on the see-through yellow (palette entry
    0): a wooden frame around a pale canvas, where the window for any object puts its first face. Returns the frames'
    paths, the large first."""
    palette = [(255, 255, 0), (92, 54, 24), (150, 96, 44), (236, 230, 214)]
    # The canvas, the frame and the frame's edge, each a side of the wall: left, top, width, height in the large frame.
    sides = [(3, (34, 175, 68, 68)), (2, (26, 171, 84, 84)), (1, (22, 171, 88, 88))]

    def large(x, y):
        for index, (left, top, width, height) in sides:
            top_here = top - (x - left) / 2
            if left <= x < left + width and top_here <= y < top_here + height:
                return index
        return 0
    paths, frames = [], []
    for zoom, word in enumerate(("large", "medium", "small")):
        width, height = 136 >> zoom, 384 >> zoom
        name = f"painting\\Painting_{word}_front_p.bmp"
        path = os.path.join(folder, *name.split("\\"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_indexed_bitmap(path, width, height, palette,
                             lambda x, y, step=1 << zoom: large((x + 0.5) * step, (y + 0.5) * step))
        paths.append(path)
        frames.append(f'      <spriteframe index="{zoom}" zoom="{zoom}" rot="0" x="0" y="0" width="{width}" '
                      f'height="{height}" paletteid="128" transparentpixel="0">\n'
                      f'        <spritechannel type="p" filename="{name}"/>\n'
                      f'      </spriteframe>\n')
    options = " ".join(f'{option}="1"' for option in (
        "exportobjectdefinitions", "exportslots", "exportdrawgroups", "exportbitmaps", "exportsprites",
        "justchangecolors", "exportallzooms", "exportp", "compressbitmaps", "createsubdirectories"))
    with open(os.path.join(folder, "Painting.xml"), "w", encoding="utf-8", newline="\r\n") as file:
        file.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                   '<!-- This XML file was generated by The Sims Transmogrifier. -->\n'
                   f'<objectsexportedfromthesims objectfilename="Painting.iff" {options}>\n'
                   '  <objectdefinitions/>\n  <slots/>\n  <drawgroups/>\n  <sprites>\n'
                   '    <sprite name="painting" id="128" type="1" multitile="0" defaultpaletteid="0" framecount="3" '
                   'iscustomwallstyle="0">\n' + "".join(frames) + '    </sprite>\n  </sprites>\n'
                   '</objectsexportedfromthesims>\n')
    return paths


def fits_on_screen(geometry, screen):
    x, y, width, height = geometry
    return x >= 0 and y >= 0 and x + width <= screen[0] and y + height <= screen[1]


def large_editor_test(wine, session, stage, scale, screenshot_dir, scratch):
    """Opens the Expensive Superstar editor, the larger of the two sizes of window, as a user does."""
    what = f"gui at {round(scale * 100)} % on {SMALL_SCREEN[0]} x {SMALL_SCREEN[1]}: the Expensive Superstar editor " \
           f"is drawn smaller and lies wholly on the screen"
    program = WineProgram(wine, session, [os.path.join(stage, "tellura.exe")], scratch)
    try:
        form1 = program.wait_for_window("^Tellura!$", "the main window", min_size=(300, 200))
        # Each window is drawn at a scale of its own where it does not fit: its width tells it.
        drawn = session.geometry(form1)[2] / NORMAL_WINDOW[0]
        program.click(form1, HAS_SUPERSTAR, drawn, at_left_end=True)
        program.click(form1, LET_ME_BEGIN, drawn)
        chooser = program.wait_for_window("^Tellura!$", "the Superstar chooser", min_size=(300, 200), known={form1})
        program.click(chooser, GO, session.geometry(chooser)[2] / NORMAL_WINDOW[0])
        editor = program.wait_for_window("^Tellura!$", "the Expensive Superstar editor", min_size=(300, 200),
                                         known={form1, chooser})
        geometry = session.geometry(editor)
        smaller = geometry[3] < LARGE_WINDOW[1] * scale
        check(smaller and fits_on_screen(geometry, SMALL_SCREEN), what,
              f"{geometry[2]} x {geometry[3]} at {geometry[0]}, {geometry[1]}")
        if screenshot_dir:
            path = os.path.join(screenshot_dir, f"windows-SS_Form3-{SMALL_SCREEN[0]}x{SMALL_SCREEN[1]}-"
                                                f"{round(scale * 100)}.png")
            program.screenshot(editor, path)
            subprocess.run(["convert", path, "-strip", path], check=True, timeout=60)
            print(f"      screenshot: {path}")
    finally:
        program.stop()


def answer_file_dialog(program, session, opener, key, path, scale):
    """Presses `key` in `opener` and answers the file dialog it opens with `path`, typed into its name field; `scale`
    is the screen's."""
    from xsession import wait_for
    session.focus(opener)
    before = wait_for("the windows", program.windows_now, timeout=30)
    session.key(key)
    dialog = program.wait_for_window("", f"the dialog that {key} opens", min_size=(300, 200), known=before)
    time.sleep(1)
    # Wine's dialog does not always give its name field the keyboard: it is the wide field at its bottom.
    _, _, width, height = session.geometry(dialog)
    session.click_at(dialog, int(width * 0.55), height - round(34 * scale))
    session.type_text(windows_path(path))
    session.key("Return")
    wait_for(f"the dialog that {key} opened to close", lambda: dialog not in (program.windows_now() or {dialog}),
             timeout=60)


def face_editor_test(wine, session, stage, scale, screenshot_dir, scratch):
    """Opens the window for any object, an export folder and a picture through its dialogs, and saves, as a user does
    with the keyboard."""
    from xsession import wait_for
    what = f"gui at {round(scale * 100)} % on {SMALL_SCREEN[0]} x {SMALL_SCREEN[1]}: the window for any object lies " \
           f"wholly on the screen and saves every zoom of an export"
    export = os.path.join(scratch, "painting export")
    frames = painting_export(export)
    exported = [open(frame, "rb").read() for frame in frames]
    picture = os.path.join(scratch, "rose.png")
    shutil.copy(os.path.join(DATA, "rose.png"), picture)
    program = WineProgram(wine, session, [os.path.join(stage, "tellura.exe")], scratch)
    try:
        form1 = program.wait_for_window("^Tellura!$", "the main window", min_size=(300, 200))
        drawn = session.geometry(form1)[2] / NORMAL_WINDOW[0]
        program.click(form1, NO_SUPERSTAR, drawn, at_left_end=True)
        program.click(form1, LET_ME_BEGIN, drawn)
        chooser = program.wait_for_window("^Tellura!$", "the chooser", min_size=(300, 200), known={form1})
        program.click(chooser, ANY_OTHER_OBJECT, session.geometry(chooser)[2] / NORMAL_WINDOW[0])
        editor = program.wait_for_window("Pictures on Any Object$", "the window for any object", min_size=(300, 200))
        answer_file_dialog(program, session, editor, "alt+f", export, scale)  # "Export Folder…"
        answer_file_dialog(program, session, editor, "alt+i", picture, scale)  # "Open Image…"
        session.focus(editor)
        session.key("alt+v")  # "Save"
        wait_for("every zoom saved", lambda: all(open(frame, "rb").read() != before
                                                 for frame, before in zip(frames, exported)), timeout=60)
        originals = [os.path.join(export, "tellura-originals", os.path.relpath(frame, export)) for frame in frames]
        kept = all(os.path.isfile(original) and open(original, "rb").read() == before
                   for original, before in zip(originals, exported))
        geometry = session.geometry(editor)
        check(kept and fits_on_screen(geometry, SMALL_SCREEN), what,
              f"{geometry[2]} x {geometry[3]} at {geometry[0]}, {geometry[1]}; originals kept: {kept}")
        if screenshot_dir:
            time.sleep(7)  # the report beside Save is also a tool tip, for six seconds
            path = os.path.join(screenshot_dir, f"windows-FaceEditor-{SMALL_SCREEN[0]}x{SMALL_SCREEN[1]}-"
                                                f"{round(scale * 100)}.png")
            program.screenshot(editor, path)
            subprocess.run(["convert", path, "-strip", path], check=True, timeout=60)
            print(f"      screenshot: {path}")
    finally:
        program.stop()


def small_screen_tests(wine, stage, scale, screenshot_dir, scratch):
    from xsession import XSession, DriverError
    with XSession(*SMALL_SCREEN) as session:
        for test, what in ((large_editor_test, "the Expensive Superstar editor"),
                           (face_editor_test, "the window for any object")):
            try:
                test(wine, session, stage, scale, screenshot_dir, scratch)
            except DriverError as error:
                check(False, f"gui at {round(scale * 100)} % on {SMALL_SCREEN[0]} x {SMALL_SCREEN[1]}: {what}",
                      str(error))


def gui_tests(wine, out, stage, linux_build, screenshot, screenshot_dir, scratch):
    from xsession import XSession, DriverError
    test_env = test_environment(out, stage)
    picture_size = preview_picture_size(linux_build, scratch)
    with XSession() as session:
        # Each step on its own: one that fails leaves the others to run.
        try:
            main_window_test(wine, session, stage, screenshot, scratch)
        except DriverError as error:
            check(False, "gui: tellura.exe shows its main window", str(error))
        display = dict(test_env, DISPLAY=session.env["DISPLAY"])
        run_unit_test(wine, out, "tst_fonts", display, scratch, "gui: tst_fonts.exe on the Windows platform")
        run_unit_test(wine, out, "tst_faceeditor", display, scratch, "gui: tst_faceeditor.exe on the Windows platform")
        run_unit_test(wine, out, "tst_screeneditor", display, scratch,
                      "gui: tst_screeneditor.exe on the Windows platform")
        subprocess.run(["wineserver", "-k"], env=wine.env, timeout=60)
        set_dpi(wine, 144)
        try:
            run_unit_test(wine, out, "tst_previewwindow", display, scratch,
                          "gui at 150 %: tst_previewwindow.exe on the Windows platform")
            try:
                preview_test(wine, session, stage, picture_size, 1.5, screenshot_dir, scratch)
            except DriverError as error:
                check(False, "gui at 150 %: the preview window holds the picture and its whole caption", str(error))
            small_screen_tests(wine, stage, 1.5, screenshot_dir, scratch)
        finally:
            subprocess.run(["wineserver", "-k"], env=wine.env, timeout=60)
            set_dpi(wine, 96)


# --- the installer ---------------------------------------------------------------------------------------------------

UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Tellura"


def installed_files(folder):
    return sorted(os.path.relpath(os.path.join(root, name), folder)
                  for root, _, names in os.walk(folder) for name in names)


def installer_tests(wine, out, stage, linux_build, screenshot_dir, scratch):
    from xsession import DriverError
    setups = [f for f in os.listdir(out) if f.endswith("-win64-setup.exe")]
    if not check(len(setups) == 1, "installer: one Tellura-*-win64-setup.exe", str(setups)):
        return
    setup = os.path.join(out, setups[0])
    home = f"C:\\users\\{wine.user}"
    modes = [
        ("per user, /D= with spaces and non-ASCII letters", ["/S", f"/D={home}\\Zoë's Programs\\Tellura Test"],
         f"{home}\\Zoë's Programs\\Tellura Test",
         f"{home}\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Tellura!.lnk", "HKCU"),
        ("for all users, /AllUsers", ["/S", "/AllUsers"], "C:\\Program Files\\Tellura",
         "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Tellura!.lnk", "HKLM"),
    ]
    expected = sorted(installed_files(stage) + ["Uninstall.exe"])
    for mode, arguments, folder, shortcut, hive in modes:
        # NSIS reads /D= to the end of the line, unquoted: one word per argument, so that Wine joins them with plain
        # blanks as a user would type them instead of quoting the folder.
        result = wine.run([setup, *" ".join(arguments).split(" ")], timeout=600)
        wine.wait()
        if not check(result.returncode == 0, f"installer {mode}: exits 0", f"status {result.returncode}"):
            continue
        target = wine.unix(folder)
        check(os.path.isdir(target) and installed_files(target) == expected,
              f"installer {mode}: every file in {folder}",
              f"{installed_files(target) if os.path.isdir(target) else 'no folder'}")
        check(os.path.isfile(wine.unix(shortcut)), f"installer {mode}: Start-menu shortcut {shortcut}")
        check(wine.reg_exists(f"{hive}\\{UNINSTALL_KEY}"), f"installer {mode}: listed under {hive}\\{UNINSTALL_KEY}")

        # The installed composer, with a picture and an export folder whose names have blanks and non-ASCII letters.
        pictures = wine.unix(f"{home}\\Documents\\Zoë's Pictures")
        export = wine.unix(f"{home}\\Documents\\Zoë's Objects\\My TV export")
        os.makedirs(pictures, exist_ok=True)
        os.makedirs(export, exist_ok=True)
        shutil.copy(os.path.join(DATA, "rose.png"), os.path.join(pictures, "rosé garden.png"))
        composed = wine.run([f"{folder}\\tellura-compose.exe", "--edition", "superstar", "--television", "cheap",
                             "--channel", "news", "--output-dir", f"{home}\\Documents\\Zoë's Objects\\My TV export",
                             f"{home}\\Documents\\Zoë's Pictures\\rosé garden.png"], timeout=300)
        reference = tempfile.mkdtemp(dir=scratch)
        subprocess.run([os.path.join(linux_build, "tools", "compose", "tellura-compose"), "--edition", "superstar",
                        "--television", "cheap", "--channel", "news", "--output-dir", reference,
                        os.path.join(DATA, "rose.png")], capture_output=True, timeout=120, check=True)
        written = os.path.join(export, "News_large_front_p.bmp")
        printed = composed.stdout.decode("utf-8", "replace").strip()
        check(composed.returncode == 0 and os.path.isfile(written)
              and filecmp.cmp(written, os.path.join(reference, "News_large_front_p.bmp"), shallow=False)
              and printed.endswith("Zoë's Objects\\My TV export\\News_large_front_p.bmp"),
              f"installer {mode}: the installed tellura-compose.exe reads and writes in folders named with "
              f"spaces and non-ASCII letters",
              f"status {composed.returncode}, printed {printed!r}, {composed.stderr!r}")

        # The uninstaller copies itself away and returns at once: wait for the copy to finish.
        result = wine.run([f"{folder}\\Uninstall.exe", "/S"], timeout=600)
        wine.wait()
        wait_until = time.monotonic() + 120
        while os.path.exists(target) and time.monotonic() < wait_until:
            time.sleep(1)
        check(result.returncode == 0 and not os.path.exists(target), f"uninstaller {mode}: removes {folder}",
              f"status {result.returncode}, left {installed_files(target) if os.path.isdir(target) else ''}")
        check(not os.path.exists(wine.unix(shortcut)), f"uninstaller {mode}: removes the shortcut")
        check(not wine.reg_exists(f"{hive}\\{UNINSTALL_KEY}"), f"uninstaller {mode}: removes {hive}\\{UNINSTALL_KEY}")
        check(os.path.isfile(written), f"uninstaller {mode}: leaves the user's sprite in place")
        shutil.rmtree(wine.unix(f"{home}\\Documents\\Zoë's Objects"))

    try:
        installer_pages_test(wine, setup, screenshot_dir, scratch)
    except DriverError as error:
        check(False, "installer pages: the installer runs page by page", str(error))


def finish_picture_difference(shot):
    """How far the picture down the left of the finish page, in a screenshot of the installer's window, is from ours:
    the mean difference of its colour levels from assets/installer/finish.bmp (0 to 255), or None where no such
    picture is."""
    width, height, pixel = shot

    def green(colour):
        r, g, b = colour
        return g > r + 30 and g > b + 30
    # Our picture ends at the bottom in green hills, over the whole width it is shown at; the page beside it is white.
    bottom = next((y for y in range(height - 1, -1, -1) if green(pixel(2, y))), None)
    if bottom is None:
        return None
    right = next((x for x in range(width) if pixel(x, bottom - 2) == (255, 255, 255)), None)
    if not right or right < 50:
        return None
    (ours_width, ours_height), rows = bitmap_pixels(os.path.join(REPO, "assets", "installer", "finish.bmp"))
    # The file stores its rows bottom-up.
    ours = [colour for y in range(ours_height - 1, -1, -1) for colour in rows[y * ours_width:(y + 1) * ours_width]]

    def difference(at):
        total = count = 0
        for y in range(0, bottom + 1, 2):
            for x in range(0, right, 2):
                expected = ours[at(x, y)]
                total += sum(abs(a - b) for a, b in zip(pixel(x, y), expected))
                count += 3
        return total / count
    # Shown as it is, cut to the place the page gives it, or stretched to that place.
    as_is = difference(lambda x, y: min(y, ours_height - 1) * ours_width + min(x, ours_width - 1))
    stretched = difference(lambda x, y: (y * ours_height // (bottom + 1)) * ours_width + x * ours_width // right)
    return min(as_is, stretched)


def installer_pages_test(wine, setup, screenshot_dir, scratch):
    """The installer as a user runs it, page by page, at 100 %: its own picture beside the finish page."""
    from xsession import XSession, wait_for
    with XSession() as session:
        program = WineProgram(wine, session, [setup], scratch)
        try:
            dialog = program.wait_for_window("Setup", "the installer's window", min_size=(300, 200))

            def next_page(key="Return"):
                session.focus(dialog)
                session.key(key)
                time.sleep(3)
            next_page()  # the licence
            next_page()  # for whom
            if screenshot_dir:
                path = os.path.join(screenshot_dir, "windows-installer-folder.png")
                program.screenshot(dialog, path)
                print(f"      screenshot: {path}")
            next_page()  # the folder: install

            shot = os.path.join(scratch, "finish.ppm")

            def finish_page():
                program.screenshot(dialog, shot)
                return finish_picture_difference(read_ppm(shot)) is not None
            wait_for("the finish page", finish_page, timeout=180, interval=1)
            difference = finish_picture_difference(read_ppm(shot))
            check(difference < 24, "installer pages: the finish page shows our picture",
                  f"its colours are {difference:.0f} levels from assets/installer/finish.bmp on average")
            if screenshot_dir:
                path = os.path.join(screenshot_dir, "windows-installer-finish.png")
                subprocess.run(["convert", shot, "-strip", path], check=True, timeout=60)
                print(f"      screenshot: {path}")
        finally:
            # Not "Finish": that would start the program.
            program.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("windows_out")
    parser.add_argument("linux_build")
    parser.add_argument("--screenshot")
    parser.add_argument("--screenshot-dir")
    parser.add_argument("--only", nargs="*", choices=["unit", "compose", "gui", "installer"])
    arguments = parser.parse_args()
    steps = arguments.only or ["unit", "compose", "gui", "installer"]
    out = os.path.abspath(arguments.windows_out)
    started = time.monotonic()
    scratch = tempfile.mkdtemp(prefix="tellura-wine-")
    screenshot_dir = arguments.screenshot_dir and os.path.abspath(arguments.screenshot_dir)
    if screenshot_dir:
        os.makedirs(screenshot_dir, exist_ok=True)
    stage = unpack_zip(out, scratch)
    version = cache_value(os.path.join(out, "build"), "CMAKE_PROJECT_VERSION")
    resource_tests(stage, version)
    wine = Wine(os.path.join(out, "wine-prefix"))
    try:
        if "unit" in steps:
            unit_tests(wine, out, stage, scratch)
        if "compose" in steps:
            compose_tests(wine, os.path.abspath(arguments.linux_build), stage, scratch)
            text_tests(wine, stage, scratch, version)
        if "gui" in steps:
            gui_tests(wine, out, stage, os.path.abspath(arguments.linux_build),
                      arguments.screenshot and os.path.abspath(arguments.screenshot), screenshot_dir, scratch)
        if "installer" in steps:
            installer_tests(wine, out, stage, os.path.abspath(arguments.linux_build), screenshot_dir, scratch)
    finally:
        subprocess.run(["wineserver", "-k"], env=wine.env, timeout=60)
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{'FAILED: ' + str(len(failures)) + ' check(s)' if failures else 'All Wine tests passed'} "
          f"in {time.monotonic() - started:.0f} s")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
