"""A plain-Python reader of SAO-4 records, for the benchmark only: it reads a file or a folder of
files the way Python SAO readers do (splits the lines, steps over the groups by their layouts,
converts every field) and returns a DataFrame of the soundings: the time stamp, the fourteen
characteristics of group 4 and their edit flags (group 41). The package's read_month is timed
against it on the same records (bench/python_bench.py).

Usage as a program: plain_sao_reader.py INPUT      prints the soundings found
                    plain_sao_reader.py --split FILE FOLDER
                        writes each record of FILE as a file of its own into FOLDER, named by its
                        time stamp, as per-sounding writers name them (--split-by-day: a file
                        for each day)
"""

from __future__ import annotations

import os
import sys
from datetime import datetime, timedelta, timezone

import pandas as pd

# group: (kind, fields per line, field width); group 2 takes `count` lines of A120.
_REAL, _INTEGER, _TEXT = "real", "integer", "text"
_LAYOUTS = {1: (_REAL, 16, 7), 2: (_TEXT, 1, 120), 3: (_TEXT, 120, 1), 4: (_REAL, 15, 8),
            5: (_INTEGER, 60, 2), 6: (_REAL, 16, 7)}
for _trace in (7, 12, 17):  # heights, true heights, amplitudes, Doppler numbers, frequencies
    _LAYOUTS.update({_trace: (_REAL, 15, 8), _trace + 1: (_REAL, 15, 8),
                     _trace + 2: (_INTEGER, 40, 3), _trace + 3: (_INTEGER, 120, 1),
                     _trace + 4: (_REAL, 15, 8)})
for _trace in (22, 26, 30):  # extraordinary: heights, amplitudes, Doppler numbers, frequencies
    _LAYOUTS.update({_trace: (_REAL, 15, 8), _trace + 1: (_INTEGER, 40, 3),
                     _trace + 2: (_INTEGER, 120, 1), _trace + 3: (_REAL, 15, 8)})
_LAYOUTS.update({34: (_INTEGER, 40, 3), 35: (_INTEGER, 40, 3), 36: (_INTEGER, 40, 3),
                 37: (_REAL, 10, 11), 38: (_REAL, 10, 11), 39: (_REAL, 10, 11),
                 40: (_REAL, 6, 20), 41: (_INTEGER, 120, 1), 42: (_REAL, 10, 11)})
for _trace in (43, 47):
    _LAYOUTS.update({_trace: (_REAL, 15, 8), _trace + 1: (_INTEGER, 40, 3),
                     _trace + 2: (_INTEGER, 120, 1), _trace + 3: (_REAL, 15, 8)})
_LAYOUTS.update({51: (_REAL, 15, 8), 52: (_REAL, 15, 8), 53: (_REAL, 15, 8),
                 54: (_TEXT, 120, 1), 55: (_TEXT, 120, 1), 56: (_INTEGER, 120, 1),
                 57: (_REAL, 10, 11), 58: (_REAL, 15, 8), 59: (_REAL, 15, 8),
                 60: (_REAL, 15, 8)})

CHARACTERISTICS = ["foF2", "foF1", "M3000F2", "MUF3000F2", "fmin", "foEs", "fmnF", "fmnE",
                   "foE", "fxI", "h'F", "h'F2", "h'E", "h'Es"]


def _fields(line: str, width: int, count: int) -> list[str]:
    return [line[i:i + width] for i in range(0, min(len(line), width * count), width)]


def _group(lines: list[str], at: int, group: int, count: int) -> tuple[list, int]:
    kind, per_line, width = _LAYOUTS[group]
    if group == 2:
        return lines[at:at + count], at + count
    used = count // per_line + (1 if count % per_line else 0)
    fields: list[str] = []
    for line in lines[at:at + used]:
        fields.extend(_fields(line, width, per_line))
    fields = fields[:count]
    if kind == _REAL:
        return [float(f) for f in fields], at + used
    if kind == _INTEGER:
        return [int(f) if f.strip() else 0 for f in fields], at + used
    return fields, at + used


def records(text: str):
    """Every record of the text: (its first line, the line after it, its groups by number)."""
    lines = text.replace("\r\n", "\n").split("\n")
    at = 0
    while at + 1 < len(lines) and lines[at].strip():
        index = [int(f) for f in _fields(lines[at], 3, 40) + _fields(lines[at + 1], 3, 40)]
        if index[79] < 2:
            raise ValueError("the old layout is not read here")
        start, at = at, at + 2
        groups = {}
        for group in range(1, 80):
            if index[group - 1] > 0:
                groups[group], at = _group(lines, at, group, index[group - 1])
        yield start, at, groups


def _sounding(groups: dict) -> dict:
    preface = "".join(groups[3])
    stamp = datetime(int(preface[2:6]), 1, 1, tzinfo=timezone.utc) + timedelta(
        days=int(preface[6:9]) - 1, hours=int(preface[13:15]), minutes=int(preface[15:17]),
        seconds=int(preface[17:19]))
    row = {"time": stamp, "station_latitude": groups[1][2], "station_longitude": groups[1][3]}
    scaled, flags = groups.get(4, []), groups.get(41, [])
    for i, name in enumerate(CHARACTERISTICS):
        value = scaled[i] if i < len(scaled) else 9999.0
        row[name] = float("nan") if value == 9999.0 else value
        row[name + "_flag"] = flags[i] if i < len(flags) else 0
    return row


def _files(source: str) -> list[str]:
    if not os.path.isdir(source):
        return [source]
    return [os.path.join(source, name) for name in sorted(os.listdir(source))
            if name.lower().endswith(".sao")]


def read_soundings(source: str) -> pd.DataFrame:
    """The soundings of a file, or of a folder's .sao files in name order."""
    rows = []
    for path in _files(source):
        with open(path, encoding="latin-1") as file:
            rows.extend(_sounding(groups) for _, _, groups in records(file.read()))
    return pd.DataFrame(rows)


def split(source: str, folder: str, by_day: bool = False) -> int:
    """Writes each record of the file into a file of its own in the folder (by_day: the records
    of each day into one file, as daily folders hold them); returns the number of files."""
    with open(source, encoding="latin-1", newline="") as file:
        text = file.read()
    lines = text.split("\n")
    os.makedirs(folder, exist_ok=True)
    written: dict[str, list[str]] = {}
    for start, end, groups in records(text):
        preface = "".join(groups[3])
        stamp = preface[2:9] if by_day else preface[2:9] + preface[13:19]
        name = f"TR169_{stamp}.SAO"
        written.setdefault(name, []).extend(lines[start:end])
    for name, kept in written.items():
        with open(os.path.join(folder, name), "w", encoding="latin-1", newline="") as out:
            out.write("\n".join(kept) + "\n")
    return len(written)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] in ("--split", "--split-by-day"):
        print(split(sys.argv[2], sys.argv[3], by_day=sys.argv[1] == "--split-by-day"))
    elif len(sys.argv) == 2:
        print(read_soundings(sys.argv[1]))
    else:
        sys.exit(__doc__)
