#!/usr/bin/python3
"""How long Tellura! takes to show its main window, against a bare Qt Widgets window, on the same private X server.

Usage: window_start.py TELLURA BARE_WINDOW PROBE [RUNS [OTHER_TELLURA...]]

  TELLURA        build/app/tellura
  BARE_WINDOW    build/bench/tellura_bare_window
  PROBE          build/bench/libtellura_window_probe.so (preloaded into every program; it reports when each first
                 maps a window and first sends its pixels)
  RUNS           runs of each program, alternating (default 21)
  OTHER_TELLURA  other builds of Tellura! to compare in the same session, such as one without a start-up change

Prints, for each program, the median time from starting the process to its window being mapped and to its first
paint, and the ratios of each Tellura! to the bare window (and of the others to the first). Needs Xvfb.
"""

import os
import select
import statistics
import subprocess
import sys
import time


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                             "-noreset"], pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    reported = b""
    while not reported.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], 30)
        chunk = os.read(read_end, 64) if ready else b""
        if not chunk:
            xvfb.kill()
            raise RuntimeError("Xvfb did not start")
        reported += chunk
    return xvfb, ":" + reported.decode().strip(), read_end


def one_run(program, env):
    """Seconds from starting `program` to its first map and its first paint."""
    start = time.monotonic()
    process = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    events = {}
    buffered = b""
    deadline = start + 30
    try:
        while len(events) < 2 and time.monotonic() < deadline:
            ready, _, _ = select.select([process.stderr], [], [], 1)
            if not ready:
                continue
            chunk = os.read(process.stderr.fileno(), 4096)
            if not chunk:
                break
            buffered += chunk
            *lines, buffered = buffered.split(b"\n")
            for line in lines:
                words = line.decode(errors="replace").split()
                if len(words) == 3 and words[0] == "tellura-probe":
                    events[words[1]] = float(words[2]) - start
    finally:
        process.kill()
        process.wait()
    if len(events) < 2:
        raise RuntimeError(f"{program} did not map and paint a window within 30 s")
    return events["mapped"], events["painted"]


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    tellura, bare, probe = (os.path.abspath(path) for path in sys.argv[1:4])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 21
    others = [os.path.abspath(path) for path in sys.argv[5:]]
    programs = [bare, tellura, *others]
    xvfb, display, pipe = start_xvfb()
    try:
        env = dict(os.environ, DISPLAY=display, LD_PRELOAD=probe, QT_QPA_PLATFORM="xcb")
        times = {program: [] for program in programs}
        for program in programs:
            one_run(program, env)  # warms the file cache
        for _ in range(runs):
            for program in programs:
                times[program].append(one_run(program, env))
    finally:
        xvfb.kill()
        xvfb.wait()
        os.close(pipe)

    medians = {}
    names = {bare: "bare Qt Widgets window", tellura: "Tellura! main window"}
    names.update({other: os.path.relpath(other) for other in others})
    for program in programs:
        mapped = statistics.median(t[0] for t in times[program]) * 1000
        painted = statistics.median(t[1] for t in times[program]) * 1000
        medians[program] = (mapped, painted)
        print(f"{names[program]:24} mapped {mapped:7.1f} ms   first painted {painted:7.1f} ms   (median of {runs})")
    for program in [tellura, *others]:
        print(f"{'ratio ' + names[program][:18]:24} mapped {medians[program][0] / medians[bare][0]:7.2f} x    "
              f"first painted {medians[program][1] / medians[bare][1]:7.2f} x   (to the bare window)")
    for other in others:
        print(f"{'ratio ' + names[other][:18]:24} mapped {medians[other][0] / medians[tellura][0]:7.2f} x    "
              f"first painted {medians[other][1] / medians[tellura][1]:7.2f} x   (to {names[tellura]})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
