"""A private X server with Tellura! running in it, driven with real input events.

Used by the end-to-end test and by the screenshot maker. Needs Xvfb and xdotool; everything else is the standard
library. Every wait is a poll with a deadline, and the X server and the program are always stopped again.
"""

import os
import select
import shutil
import signal
import subprocess
import time

# 15 twips make one pixel: every position in the window designs is in twips from the client area's top-left corner.
TWIPS_PER_PIXEL = 15


class DriverError(RuntimeError):
    """Something the test waited for did not happen."""


def wait_for(what, predicate, timeout=20.0, interval=0.05):
    """Polls predicate until it returns something true, and returns that; raises DriverError after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() > deadline:
            raise DriverError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def _raise_on_termination(signum, _frame):
    # A test runner that gives up sends SIGTERM: leave through the finally blocks, which stop the X server.
    raise SystemExit(128 + signum)


class XSession:
    """Xvfb on a free display, and the program under test inside it (use as a context manager)."""

    def __init__(self, width=1280, height=1024):
        for tool in ("Xvfb", "xdotool"):
            if shutil.which(tool) is None:
                raise DriverError(f"{tool} is not installed (./check installs it)")
        self.size = (width, height)
        self.xvfb = None
        self.program = None
        self.env = None
        self.display_pipe = None

    def __enter__(self):
        signal.signal(signal.SIGTERM, _raise_on_termination)
        signal.signal(signal.SIGHUP, _raise_on_termination)
        read_end, write_end = os.pipe()
        self.display_pipe = read_end
        try:
            # -displayfd lets the server pick a free display number and tell it once it accepts connections.
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{self.size[0]}x{self.size[1]}x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
            os.close(write_end)
            write_end = None
            # The server writes the number and then the line end, and stops if it cannot: read the whole line, and
            # keep the pipe open while the server runs.
            reported = b""
            deadline = time.monotonic() + 30
            while not reported.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
                chunk = os.read(read_end, 64) if ready else b""
                if not chunk:
                    raise DriverError("Xvfb did not start")
                reported += chunk
            number = reported.decode().strip()
            if not number.isdigit():
                raise DriverError("Xvfb did not report its display")
        except BaseException:
            self.__exit__(None, None, None)
            raise
        finally:
            if write_end is not None:
                os.close(write_end)
        self.env = dict(os.environ)
        self.env["DISPLAY"] = f":{number}"
        self.env["QT_QPA_PLATFORM"] = "xcb"
        for leftover in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "QT_STYLE_OVERRIDE",
                         "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                         "QT_ENABLE_HIGHDPI_SCALING", "XAUTHORITY"):
            self.env.pop(leftover, None)
        self.env["QT_FONT_DPI"] = "96"  # 15 twips per pixel
        self.env["LANG"] = "C.UTF-8"
        return self

    def __exit__(self, *_):
        for process in (self.program, self.xvfb):
            if process is None or process.poll() is not None:
                continue
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if self.display_pipe is not None:
            os.close(self.display_pipe)
            self.display_pipe = None
        return False

    # The program.

    def start(self, command, home):
        """Starts the program with its own, empty home folder, so that its dialogs start there."""
        env = dict(self.env)
        env["HOME"] = home
        for variable, folder in (("XDG_CONFIG_HOME", ".config"), ("XDG_CACHE_HOME", ".cache"),
                                 ("XDG_DATA_HOME", ".local/share"), ("XDG_RUNTIME_DIR", "runtime")):
            env[variable] = os.path.join(home, folder)
            os.makedirs(env[variable], mode=0o700, exist_ok=True)
        self.program = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL)

    def check_running(self):
        if self.program.poll() is not None:
            server = "running" if self.xvfb.poll() is None else f"ended with status {self.xvfb.returncode}"
            raise DriverError(f"the program ended early, exit status {self.program.returncode} "
                              f"(display {self.env['DISPLAY']}, X server {server})")

    # X requests.

    def xdotool(self, *arguments, check=True):
        result = subprocess.run(["xdotool", *map(str, arguments)], env=self.env, capture_output=True, text=True,
                                timeout=30)
        if check and result.returncode != 0:
            raise DriverError(f"xdotool {' '.join(map(str, arguments))} failed: {result.stderr.strip()}")
        return result.stdout

    def windows(self):
        """The visible windows of the program, by id."""
        self.check_running()
        output = self.xdotool("search", "--onlyvisible", "--pid", self.program.pid, "--name", "", check=False)
        # The search also answers windows that carry no process id, such as the root window: ask each one.
        return {int(line) for line in output.split()
                if self.xdotool("getwindowpid", line, check=False).strip() == str(self.program.pid)}

    def geometry(self, window):
        """The window's client area on the screen: x, y, width, height in pixels."""
        values = {}
        for line in self.xdotool("getwindowgeometry", "--shell", window).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.lstrip("-").isdigit() else value
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def title(self, window):
        return self.xdotool("getwindowname", window).rstrip("\n")

    def wait_for_new_window(self, known, what, min_size=(200, 150), timeout=20.0):
        """Waits for a visible window that is not in known and at least min_size large (popups are smaller);
        returns its id."""
        def new_window():
            for window in self.windows() - set(known):
                _, _, width, height = self.geometry(window)
                if width >= min_size[0] and height >= min_size[1]:
                    return window
            return None
        return wait_for(what, new_window, timeout)

    def wait_until_gone(self, window, what, timeout=20.0):
        wait_for(what, lambda: window not in self.windows(), timeout)

    # Input.

    def focus(self, window):
        # There is no window manager: give the window the keyboard ourselves.
        self.xdotool("windowfocus", "--sync", window)

    def click_at(self, window, x, y):
        left, top, _, _ = self.geometry(window)
        # One xdotool run, so the move reaches the server before the click. (No --sync: it waits for the pointer to
        # move, which it never does when it is already there.)
        self.xdotool("mousemove", left + x, top + y, "click", "1")

    def click_control(self, window, left, top, width, height, at_left_end=False):
        """Clicks a control given in twips: at its centre, or for an option button at its circle on the left."""
        x = left // TWIPS_PER_PIXEL + (8 if at_left_end else width // TWIPS_PER_PIXEL // 2)
        y = top // TWIPS_PER_PIXEL + height // TWIPS_PER_PIXEL // 2
        self.click_at(window, x, y)

    def type_text(self, text):
        self.xdotool("type", "--delay", "15", text)

    def key(self, *keys):
        self.xdotool("key", *keys)

    # Pictures of the screen.

    def screenshot(self, window, path):
        """Writes the window's client area as a PNG (ImageMagick's import)."""
        subprocess.run(["import", "-window", str(window), path], env=self.env, check=True, timeout=60)
