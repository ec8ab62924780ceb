#!/usr/bin/python3
"""Whole processes, side by side: the CPU time and peak memory of making a Wall Mount sprite from a 24-megapixel
JPEG, against the floor (libjpeg-turbo's djpeg decoding the same file at 1/8 scale) and ImageMagick.

Usage: process_cpu.py TELLURA_COMPOSE PHOTO.jpg [RUNS] [OTHER_COMPOSE ...]

Make the photo with `tellura_bench --make-photo PHOTO.jpg` (6000 x 4000). Every command runs RUNS times (default 15),
the commands taking turns so that the machine's load falls on all alike; the medians of user + system CPU time are
printed with their ratios to djpeg, the largest peak resident memory of each, and the median count of minor page
faults. Each OTHER_COMPOSE (another build, say of an older commit or without a speed trick) runs in the same turns,
its rows named by its path, so that the builds are compared in one run. That count is of the fresh pages a process took (getrusage counts those it asked for in one call too, though
only faults taken one by one show in `perf stat -e page-faults`); each costs the kernel a few microseconds, and a
Qt program takes about 700 before its main() has done anything, which is most of the gap to djpeg.
"""

import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile


def run(command):
    """User + system CPU seconds, peak resident kilobytes and minor page faults of one run of `command`."""
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(command, stdout=null, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        error = process.stderr.read().decode(errors="replace")
        process.stderr.close()
    if process.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed: {error}")
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss, usage.ru_minflt


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    compose, photo = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    others = [os.path.abspath(path) for path in sys.argv[4:]]
    out = tempfile.mkdtemp(prefix="tellura-cpu-")

    def wall_mount(program):
        return [program, "--edition", "superstar", "--television", "wall-mount", "--tile", "left", "--channel",
                "news", "--output-dir", out]

    commands = {
        "djpeg -scale 1/8 (the floor)": ["djpeg", "-scale", "1/8", "-bmp", "-outfile", os.path.join(out, "d.bmp"),
                                         photo],
        "tellura-compose, 24-bit": wall_mount(compose) + ["--depth", "24", photo],
        "tellura-compose, 8-bit": wall_mount(compose) + ["--depth", "8", photo],
    }
    for other in others:
        commands[f"{other}, 24-bit"] = wall_mount(other) + ["--depth", "24", photo]
        commands[f"{other}, 8-bit"] = wall_mount(other) + ["--depth", "8", photo]
    convert = shutil.which("convert")
    if convert:
        commands["ImageMagick convert -resize"] = [convert, photo, "-resize", "99x68!",
                                                   os.path.join(out, "m.bmp")]
    for command in commands.values():  # warm the file cache
        run(command)
    times = {name: [] for name in commands}
    peaks = {name: 0 for name in commands}
    faults = {name: [] for name in commands}
    for _ in range(runs):
        for name, command in commands.items():
            cpu, peak, minflt = run(command)
            times[name].append(cpu)
            peaks[name] = max(peaks[name], peak)
            faults[name].append(minflt)
    shutil.rmtree(out, ignore_errors=True)

    floor = statistics.median(times["djpeg -scale 1/8 (the floor)"])
    ours = statistics.median(times["tellura-compose, 24-bit"])
    for name in commands:
        median = statistics.median(times[name])
        print(f"{name:30} {median * 1000:8.1f} ms CPU  {median / floor:5.2f} x djpeg  {median / ours:5.2f} x ours "
              f"(24-bit)  peak {peaks[name] / 1024:6.1f} MB  {statistics.median(faults[name]):6.0f} faults")
    print(f"(medians of {runs} runs each, taking turns)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
