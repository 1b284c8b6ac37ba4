"""Many months: an archive read in one reading (read_archive, months_frame) against the
program's --each-month and --month runs, and station-months spread over a dask.distributed
cluster of worker processes on this machine as the README shows it."""

from __future__ import annotations

import re
import subprocess
import sys
import warnings

import pandas as pd
import pytest

import saotables
from conftest import generate, run_program

STATISTICS_COLUMNS = ["characteristic", "unit", "hour", "median", "count", "upper_quartile",
                      "lower_quartile", "quartile_range", "upper_decile", "lower_decile"]
STATISTICS = [c for c in STATISTICS_COLUMNS[3:] if c != "count"]


def month_statistics(folder):
    month = saotables.read_month(folder)
    return month.statistics.assign(month=f"{month.year}-{month.month:02d}")


def test_months_on_a_local_cluster_equal_those_read_here(tmp_path):
    distributed = pytest.importorskip("dask.distributed")
    folders = [generate(tmp_path / f"2010-{m:02d}", "--year", "2010", "--month", m, "--seed", m,
                        "--folder") for m in (1, 2, 3)]
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        futures = client.map(month_statistics, folders)
        archive = pd.concat(client.gather(futures), ignore_index=True)
        # A Month itself travels too: the reading happened on a worker.
        month = client.submit(saotables.read_month, folders[1]).result()
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        here = pd.concat([month_statistics(f) for f in folders], ignore_index=True)
    pd.testing.assert_frame_equal(archive, here, check_exact=True)
    assert sorted(archive["month"].unique()) == ["2010-01", "2010-02", "2010-03"]
    assert month.tables() == saotables.read_month(folders[1]).tables()


@pytest.fixture(scope="module")
def archive_tree(tmp_path_factory):
    """Fourteen generated months across a year's end, a file per month in a folder per year,
    the first month a folder of per-sounding files."""
    root = tmp_path_factory.mktemp("archive") / "TR169"
    months = [(2009, m) for m in (11, 12)] + [(2010, m) for m in range(1, 13)]
    for i, (year, month) in enumerate(months):
        (root / str(year)).mkdir(parents=True, exist_ok=True)
        target = root / str(year) / f"{month:02d}.sao"
        arguments = ["--year", year, "--month", month, "--seed", i + 1]
        if i == 0:
            generate(root / str(year) / f"{month:02d}", *arguments, "--folder")
        else:
            generate(target, *arguments)
    return root, [f"{y:04d}-{m:02d}" for y, m in months]


def test_an_archive_gives_the_programs_months(archive_tree, tmp_path):
    root, names = archive_tree
    run_program("-q", "--each-month", "-r", "--station", "Archive", "--system", "Sounder",
                "-o", tmp_path / "tables" / "{year}-{month}.txt", "--export", tmp_path / "export",
                root)
    archive = saotables.read_archive(root, recursive=True, station="Archive", system="Sounder")
    assert list(archive) == names
    for name, month in archive.items():
        assert month.tables() == (tmp_path / "tables" / f"{name}.txt").read_bytes(), name
    month = archive["2010-01"]
    month.export(tmp_path / "package")
    for file in (tmp_path / "export" / "2010-01").iterdir():
        written = (tmp_path / "package" / file.name).read_bytes()
        if file.name == "index.html":
            # The archive's month page leads on to the overview and the months around it.
            page = file.read_bytes()
            for link in (b'<a href="../index.html">', b'<a href="../2009-12/index.html">',
                         b'<a href="../2010-02/index.html">'):
                assert link in page, link
            assert re.sub(rb'<a href="\.\./[^"]*">[^<]*</a>', b"", page) == written
        else:
            assert written == file.read_bytes(), file.name
    months = pd.read_csv(tmp_path / "export" / "months.csv", keep_default_na=False,
                         na_values={c: [""] for c in STATISTICS},
                         dtype={c: float for c in STATISTICS})
    frame = saotables.months_frame(archive)
    assert set(frame["station"]) == {"NOCODE"}  # the generated records give no code
    pd.testing.assert_frame_equal(frame.drop(columns="station"), months, check_exact=True)


def test_inputs_out_of_time_order_give_the_same_months(archive_tree):
    root, names = archive_tree
    # Newest first, the per-sounding files of the first month too.
    files = sorted((p for p in root.rglob("*") if p.suffix.lower() == ".sao"), reverse=True)
    archive = saotables.read_archive(files)
    in_order = saotables.read_archive(root, recursive=True)
    assert list(archive) == names
    assert all(archive[n].tables() == in_order[n].tables() for n in names)


def test_a_chosen_month_is_the_programs_month(archive_tree, tmp_path):
    root, _ = archive_tree
    inputs = sorted(root.glob("*/*.sao"))
    run_program("-q", "--month", "2010-01", "-o", tmp_path / "pages", *inputs)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        month = saotables.read_month(inputs, month="2010-01")
    assert month.tables() == (tmp_path / "pages").read_bytes()
    assert len(caught) == 1 and "soundings of other months left out" in str(caught[0].message)


def test_an_archive_without_soundings_is_an_error(tmp_path):
    (tmp_path / "empty.sao").write_bytes(b"")
    with pytest.raises(saotables.DataError, match="no sounding"):
        saotables.read_archive(tmp_path / "empty.sao")
    assert list(saotables.months_frame({}).columns) == ["station", "month", *STATISTICS_COLUMNS]


def test_an_archives_months_take_little_memory(archive_tree):
    # Fourteen months' stores would take 31 MB; put away, a month takes tens of kilobytes (what
    # the process grows by besides is the allocator's keeping of the reading's freed memory).
    root, names = archive_tree
    code = f"""
import gc, os, saotables
def resident():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
saotables.read_archive({str(root)!r}, recursive=True)  # the reading's own memory, once
gc.collect()
before = resident()
archive = saotables.read_archive({str(root)!r}, recursive=True)
gc.collect()
print(len(archive), resident() - before)
"""
    shown = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                           check=True)
    months, grown = map(int, shown.stdout.split())
    assert months == len(names)
    assert grown < 16 << 20, f"{grown / 2**20:.1f} MB"


def one_sounding_a_month(tmp_path, months):
    """An SAO-4 input of `months` months from January 1001 on, one sounding each (on the 15th
    at 12 UT): a generated record with its time stamp rewritten."""
    text = generate(tmp_path / "one.sao", "--sao4", "--cadence", 1440).read_bytes()
    second = text.find(b"\n  5  1 19") + 1
    record = text[second:text.find(b"\n  5  1 19", second) + 1]
    preface = record.find(b"\nAA") + 1
    before = [0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334]
    records = []
    for i in range(months):
        year, number = 1001 + i // 12, i % 12 + 1
        leap = year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)
        day = before[number - 1] + 15 + (1 if leap and number > 2 else 0)
        stamp = b"AA%04d%03d%02d15120000" % (year, day, number)
        records.append(record[:preface] + stamp + record[preface + 19:])
    path = tmp_path / f"months-{months}.sao"
    path.write_bytes(b"".join(records))
    return path


def test_a_month_of_an_archive_takes_a_few_kilobytes(tmp_path):
    # 10,000 months of one sounding took 941 MB: each month kept its tables (77 KB) and its
    # store deflated once (24 KB), and two frames of the inputs left out. What the process
    # holds with an archive of 300 such months and with one of 900 tells what a month takes.
    def resident_with(path):
        code = f"""
import gc, os, saotables
archive = saotables.read_archive({str(path)!r})
gc.collect()
with open("/proc/self/statm") as statm:
    print(len(archive), int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE"))
"""
        shown = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                               check=True)
        return tuple(map(int, shown.stdout.split()))
    few, many = one_sounding_a_month(tmp_path, 300), one_sounding_a_month(tmp_path, 900)
    (few_months, few_bytes), (many_months, many_bytes) = resident_with(few), resident_with(many)
    assert (few_months, many_months) == (300, 900)
    each = (many_bytes - few_bytes) / 600
    assert each < 8 << 10, f"{each / 1024:.1f} KB a month"
    archive = saotables.read_archive(few)
    month = archive["1001-03"]
    assert (month.year, month.month, sum(month.soundings_filed)) == (1001, 3, 1)
    # What a month shows is made from its packed store as it is asked for.
    assert month.tables() == run_program("--month", "1001-03", few).stdout
    assert month.statistics["count"].max() == 1


def test_read_month_reads_subfolders_with_recursive(archive_tree, tmp_path):
    root, _ = archive_tree
    with pytest.raises(FileNotFoundError, match="it has subfolders, which -r reads too"):
        saotables.read_month(root)
    for chosen in (None, "2010-03"):
        choice = [] if chosen is None else ["--month", chosen]
        run_program("-q", "-r", *choice, "-o", tmp_path / "pages", root)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", saotables.Notice)
            month = saotables.read_month(root, month=chosen, recursive=True)
        assert month.tables() == (tmp_path / "pages").read_bytes(), chosen
