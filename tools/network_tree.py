#!/usr/bin/env python3
"""A network's archive for the bench: one file per sounding, several stations, two months.

Takes the records of the SAO-4 files given (each file one station's), re-stamps them to every
CADENCE minutes of the months chosen, a station's records taken in turn, and writes each
sounding as a file of its own:

  station first (the default):   TREE/CODE/YYYY/DDD/CODE_YYYYDDDHHMMSS.SAO
  --by-time (time, then station): TREE/YYYY/DDD/CODE_YYYYDDDHHMMSS.SAO

Only the time stamp of group 3 (characters 3 to 19 of the preface: year, day of year, month,
day, hour, minute, second) changes; every other byte is the record's own. The station code is
the one group 2 names (the five characters after the '/'). Prints the number of files.

Usage: tools/network_tree.py [--by-time] [--months 2020-03,2020-04] [--cadence 5] TREE FILE...
"""
import argparse
import calendar
import datetime
import os
import re
import sys

PREFACE = re.compile(rb"^(FF|FE|AA)\d{17}")
CODE = re.compile(rb"/([A-Za-z0-9]{5})\b")


def index_counts(lines, start):
    """The 80 group counts of the index at lines[start] and lines[start + 1] (40I3 each)."""
    text = lines[start].rstrip(b"\r\n").ljust(120) + lines[start + 1].rstrip(b"\r\n").ljust(120)
    return [int(text[i:i + 3] or b"0") for i in range(0, 240, 3)]


def split_records(path):
    """The file's records, each as its lines and the number of its preface line."""
    with open(path, "rb") as file:
        lines = file.readlines()
    prefaces = [n for n, line in enumerate(lines) if PREFACE.match(line)]
    if not prefaces:
        sys.exit(f"network_tree: {path}: no group 3 time stamp found")
    records = []
    for number, preface in enumerate(prefaces):
        start = None
        for before in range(2, min(preface, 40) + 1):  # index, group 1, then group 2's lines
            try:
                counts = index_counts(lines, preface - before)
            except (ValueError, IndexError):
                continue
            if counts[79] in (2, 3, 4, 5) and before == 2 + -(-counts[0] // 16) + counts[1]:
                start = preface - before
                break
        if start is None:
            sys.exit(f"network_tree: {path}: line {preface + 1}: no index before the preface")
        end = prefaces[number + 1] if number + 1 < len(prefaces) else len(lines)
        records.append((start, preface, end))
    # A record ends where the next one's index begins.
    whole = []
    for number, (start, preface, end) in enumerate(records):
        if number + 1 < len(records):
            end = records[number + 1][0]
        whole.append((lines[start:end], preface - start))
    return whole


def station_code(records, path):
    for lines, preface in records:
        for line in lines[:preface]:
            found = CODE.search(line)
            if found:
                return found.group(1).decode().upper()
    sys.exit(f"network_tree: {path}: no station code in group 2")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--by-time", action="store_true", help="lay the tree out time first")
    parser.add_argument("--months", default="2020-03,2020-04")
    parser.add_argument("--cadence", type=int, default=5, help="minutes between soundings")
    parser.add_argument("tree")
    parser.add_argument("files", nargs="+")
    options = parser.parse_args()
    if options.cadence < 1 or 1440 % options.cadence:
        sys.exit("network_tree: the cadence must divide a day's minutes")
    stations = []
    for path in options.files:
        records = split_records(path)
        stations.append((station_code(records, path), records))
    made = set()
    count = 0
    for month_text in options.months.split(","):
        year, month = (int(part) for part in month_text.split("-"))
        for day in range(1, calendar.monthrange(year, month)[1] + 1):
            date = datetime.date(year, month, day)
            doy = date.timetuple().tm_yday
            for code, records in stations:
                folder = (os.path.join(options.tree, f"{year:04d}", f"{doy:03d}") if options.by_time
                          else os.path.join(options.tree, code, f"{year:04d}", f"{doy:03d}"))
                if folder not in made:
                    os.makedirs(folder, exist_ok=True)
                    made.add(folder)
                for minute in range(0, 1440, options.cadence):
                    hour, minute_of_hour = divmod(minute, 60)
                    lines, preface = records[count % len(records)]
                    stamp = (f"{year:04d}{doy:03d}{month:02d}{day:02d}"
                             f"{hour:02d}{minute_of_hour:02d}00").encode()
                    line = lines[preface]
                    restamped = list(lines)
                    restamped[preface] = line[:2] + stamp + line[19:]
                    name = f"{code}_{year:04d}{doy:03d}{hour:02d}{minute_of_hour:02d}00.SAO"
                    with open(os.path.join(folder, name), "wb") as file:
                        file.write(b"".join(restamped))
                    count += 1
    print(count)


if __name__ == "__main__":
    main()
