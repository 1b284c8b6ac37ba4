"""The Python package's speed, run by bench/python-bench.sh (make bench) with the package
installed: read_month of the 1-minute bench month into .hourly and .statistics against the
program's own run on the same file, and read_month of the real Tromsø records as a folder (of
daily files, and of per-sounding files) against a plain-Python reader of the same records
(plain_sao_reader.py).
Medians of alternating runs, on all cpus, on two and on one (the cpus of this process, which the
program's runs inherit).

Usage: python_bench.py PROGRAM BENCH_MONTH [TROMSO_FILE]
"""

from __future__ import annotations

import os
import statistics
import subprocess
import sys
import tempfile
import time
import warnings

import saotables

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import plain_sao_reader  # noqa: E402

RUNS = int(os.environ.get("SAOTABLES_BENCH_RUNS", "7"))
NAMES = {"station": "Benchmark station", "system": "Benchmark system"}


def seconds(action) -> float:
    start = time.perf_counter()
    action()
    return time.perf_counter() - start


def frames(inputs) -> None:
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", saotables.Notice)
        month = saotables.read_month(inputs, **NAMES)
    month.hourly
    month.statistics


def cpu_rows():
    every = sorted(os.sched_getaffinity(0))
    rows = [(f"all ({len(every)})", set(every))]
    if len(every) >= 2:
        rows.append((f"two ({every[0]},{every[1]})", set(every[:2])))
    rows.append((f"one ({every[0]})", {every[0]}))
    return every, rows


def compare(reference_label, reference, label, action):
    """Alternating runs of both on each row of cpus; the medians and label / reference."""
    every, rows = cpu_rows()
    print(f"medians of {RUNS} alternating runs; ratio: {label} / {reference_label}")
    print(f"{'cpus':<16} {reference_label:>14} {label:>14} {'ratio':>8}")
    for row, cpus in rows:
        os.sched_setaffinity(0, cpus)
        try:
            reference()  # warm: the page cache, the threads' first start
            action()
            first, second = [], []
            for _ in range(RUNS):
                first.append(seconds(reference))
                second.append(seconds(action))
        finally:
            os.sched_setaffinity(0, every)
        a, b = statistics.median(first), statistics.median(second)
        print(f"{row:<16} {a:12.4f} s {b:12.4f} s {b / a:7.2f}x")


def peak_rss(code: str) -> float:
    """The peak resident memory (MB) of a fresh Python process running the code."""
    probe = ("import resource, subprocess, sys; subprocess.run([sys.executable, '-c', "
             f"{code!r}], check=True); "
             "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    out = subprocess.run([sys.executable, "-c", probe], check=True, capture_output=True, text=True)
    return int(out.stdout) / 1024


def program_rss(command: list[str]) -> float:
    probe = ("import resource, subprocess, sys; subprocess.run(sys.argv[1:], check=True, "
             "stdout=subprocess.DEVNULL); "
             "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    out = subprocess.run([sys.executable, "-c", probe, *command], check=True,
                         capture_output=True, text=True)
    return int(out.stdout) / 1024


def bench_month(program: str, month: str) -> None:
    size = os.path.getsize(month)
    print(f"\n== Python: read_month of the bench month into .hourly and .statistics "
          f"({size / 1e6:.1f} MB)")
    with tempfile.TemporaryDirectory() as work:
        command = [program, "-q", "--station", NAMES["station"], "--system", NAMES["system"],
                   "-o", os.path.join(work, "tables"), month]
        compare("program", lambda: subprocess.run(command, check=True), "read_month",
                lambda: frames(month))
        print("(goal: read_month at most 1.3x the program's run)")
        read = (f"import saotables, warnings; warnings.simplefilter('ignore'); "
                f"m = saotables.read_month({month!r}); m.hourly; m.statistics")
        print(f"peak memory (RSS): program {program_rss(command):.1f} MB, Python with pandas "
              f"and saotables imported {peak_rss('import saotables'):.1f} MB, "
              f"and after read_month {peak_rss(read):.1f} MB")


def bench_folder(tromso: str, by_day: bool) -> None:
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(work, "TR169")
        files = plain_sao_reader.split(tromso, folder, by_day)
        size = sum(os.path.getsize(os.path.join(folder, n)) for n in os.listdir(folder))
        kind = "daily" if by_day else "per-sounding"
        print(f"\n== Python: read_month of the real Tromsø records as a folder of {files} {kind} "
              f"files ({size / 1e6:.1f} MB)")
        soundings = plain_sao_reader.read_soundings(folder)
        month = saotables.read_month(folder)
        assert len(soundings) == len(month.soundings), "the readers disagree"
        compare("read_month", lambda: frames(folder), "plain Python",
                lambda: plain_sao_reader.read_soundings(folder))
        print("(goal: plain Python / read_month at least 20x)")


def main() -> None:
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    bench_month(sys.argv[1], sys.argv[2])
    if len(sys.argv) == 4:
        bench_folder(sys.argv[3], by_day=True)
        bench_folder(sys.argv[3], by_day=False)
    else:
        print("\n(no real files beside the project: the Tromsø folder measurement is skipped)")


if __name__ == "__main__":
    main()
