"""read_month and Month: the pages, frames and exports against fixtures checked apart from the
program and against the program's own output; the inputs as the command line takes them; errors
and notices; reading without the interpreter lock."""

from __future__ import annotations

import errno
import gzip
import os
import re
import signal
import subprocess
import sys
import threading
import time
import warnings
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import pandas as pd
import pytest

import saotables
from conftest import (EXAMPLE_MONTH, EXAMPLE_NAMES, FIXTURES, SOURCE, generate, read_hourly_csv,
                      read_statistics_csv, real_file, run_program)

EXAMPLE_TABLES = (FIXTURES / "example-month" / "expected-tables.txt").read_bytes()


def quietly(*arguments, **names) -> saotables.Month:
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", saotables.Notice)
        return saotables.read_month(*arguments, **names)


def test_the_package_is_the_installed_one():
    assert "site-packages" in saotables.__file__, saotables.__file__
    assert not Path(saotables.__file__).is_relative_to(SOURCE / "python")


# The fixtures' expected pages and CSV files were made by the fixtures' oracles, apart from the
# program (tests/e2e/fixtures/README.md).
@pytest.mark.parametrize("fixture, source, names", [
    ("small-month", FIXTURES / "small-month" / "input.sao",
     {"station": "Small Station", "system": "Test Sounder"}),
    ("example-month", EXAMPLE_MONTH, EXAMPLE_NAMES),
])
def test_pages_and_frames_equal_the_fixtures(fixture, source, names):
    month = quietly(source, **names)
    expected = FIXTURES / fixture
    assert month.tables() == (expected / "expected-tables.txt").read_bytes()
    pd.testing.assert_frame_equal(month.hourly, read_hourly_csv(expected / "expected-hourly.csv"),
                                  check_exact=True)
    pd.testing.assert_frame_equal(month.statistics,
                                  read_statistics_csv(expected / "expected-statistics.csv"),
                                  check_exact=True)


@pytest.mark.parametrize("name", ["tromso-2020-04-04_08-15min.sao",
                                  "grahamstown-2017-09-05-1245.sao", "bearlake-2006-01-03-0005.sao",
                                  "darwin-2008-01-20-0700.sao", "boulder-2009-12-02-0000.sao",
                                  "saoxml/millstone-hill-2025-09-03-excerpt.sao.xml"])
def test_real_files_give_the_programs_pages_exports_and_csvs(name, tmp_path):
    source = real_file(name)
    run_program("--station", "Real Station", "--system", "Its Sounder", "-o", tmp_path / "pages",
                "--export", tmp_path / "program", source)
    month = quietly(source, station="Real Station", system="Its Sounder")
    assert month.tables() == (tmp_path / "pages").read_bytes()
    # Without names, those the records give, as the program takes them.
    run_program("-q", "-o", tmp_path / "unnamed", source)
    assert quietly(source).tables() == (tmp_path / "unnamed").read_bytes()
    month.export(tmp_path / "package")
    program, package = tmp_path / "program", tmp_path / "package"
    written = sorted(p.name for p in program.iterdir())
    assert sorted(p.name for p in package.iterdir()) == written
    for file in written:
        assert (package / file).read_bytes() == (program / file).read_bytes(), file
    pd.testing.assert_frame_equal(month.hourly, read_hourly_csv(program / "hourly.csv"),
                                  check_exact=True)
    pd.testing.assert_frame_equal(month.statistics, read_statistics_csv(program / "statistics.csv"),
                                  check_exact=True)
    # The soundings as measured are those of soundings.csv, value for value.
    measured = pd.read_csv(program / "soundings.csv", keep_default_na=False, na_values=[""])
    soundings = month.soundings
    assert len(measured) == len(soundings) == sum(month.soundings_filed)
    for name in [c for c in measured.columns[2:] if not c.endswith("_letters")]:
        assert sorted(measured[name].dropna()) == sorted(soundings[name].dropna()), name


def test_month_describes_the_station_month():
    month = quietly(EXAMPLE_MONTH, **EXAMPLE_NAMES)
    assert (month.year, month.month, month.days) == (2005, 3, 31)
    assert (month.station, month.system) == tuple(EXAMPLE_NAMES.values())
    assert (month.latitude, month.longitude) == (48.1, 11.6)
    assert month.left_out["mixed_months"] == 1
    assert len(month.soundings) == sum(month.soundings_filed)
    hourly = month.hourly
    assert hourly.dtypes["time"] == "datetime64[ns, UTC]"
    assert list(hourly.columns[:3]) == ["time", "foF2", "foF2_letters"]
    assert hourly["time"].iloc[[0, -1]].tolist() == [pd.Timestamp("2005-03-01 00:00", tz="UTC"),
                                                       pd.Timestamp("2005-03-31 23:00", tz="UTC")]


def test_inputs_are_taken_as_the_command_line_takes_them(tmp_path):
    folder = generate(tmp_path / "per-sounding", "--preset", "example", "--folder")
    (tmp_path / "example.sao.gz").write_bytes(gzip.compress(EXAMPLE_MONTH.read_bytes()))
    records = sorted(folder.iterdir())  # one after the other: the example month's bytes
    half = len(records) // 2
    (tmp_path / "first.sao").write_bytes(b"".join(p.read_bytes() for p in records[:half]))
    (tmp_path / "second.sao").write_bytes(b"".join(p.read_bytes() for p in records[half:]))
    for inputs in (folder, str(folder), tmp_path / "example.sao.gz",
                   [tmp_path / "first.sao", os.fsencode(tmp_path / "second.sao")]):
        assert quietly(inputs, **EXAMPLE_NAMES).tables() == EXAMPLE_TABLES, inputs


def test_soundings_are_those_filed(tmp_path):
    source = generate(tmp_path / "month.sao", "--preset", "example", "--cadence", "5", "--lf")
    month = quietly(source)
    soundings, hourly = month.soundings, month.hourly
    assert soundings["day"].value_counts().sort_index().tolist() == [
        n for n in month.soundings_filed if n]
    # From 23:55 on a sounding counts for 00 UT of the next day.
    late = soundings["time"].dt.strftime("%H:%M") >= "23:55"
    assert late.any()
    assert (soundings["day"] == soundings["time"].dt.day + late.astype(int)).all()
    # At the full hours the soundings are the hourly cells wherever a cell is shown.
    at_hours = soundings[soundings["time"].dt.minute == 0].set_index("time")
    cells = hourly.set_index("time").loc[at_hours.index]
    for name in ("foF2", "M3000F2", "h'F"):
        shown = cells[name].notna()
        assert shown.sum() > 100
        assert (cells.loc[shown, name] == at_hours.loc[shown, name + "_table"]).all()
        # As measured, the value lies within one table unit above the filed one.
        unit = {"foF2": 0.1, "M3000F2": 0.01, "h'F": 1.0}[name]
        gap = at_hours.loc[shown, name] - at_hours.loc[shown, name + "_table"]
        assert ((gap > -0.0011) & (gap < unit + 1e-9)).all()
        letters = "/" + at_hours.loc[shown, name + "_letter"]
        assert (cells.loc[shown, name + "_letters"] == letters).all()


def damaged_field(target: Path) -> Path:
    lines = EXAMPLE_MONTH.read_bytes().split(b"\n")
    lines[2] = lines[2].replace(b"65.840", b"65.8x0")
    target.write_bytes(b"\n".join(lines))
    return target


def cut_gzip(target: Path) -> Path:
    target.write_bytes(gzip.compress(EXAMPLE_MONTH.read_bytes())[:5000])
    return target


def no_sao_files(target: Path) -> Path:
    target.mkdir()
    (target / "notes.txt").write_text("no soundings here\n")
    return target


@pytest.mark.parametrize("make_input, kind, number, code", [
    (damaged_field, saotables.DataError, 6103, None),
    (cut_gzip, saotables.DataError, 6521, None),
    (lambda path: path, FileNotFoundError, 6416, errno.ENOENT),
    (no_sao_files, FileNotFoundError, 6416, errno.ENOENT),
])
def test_errors_carry_the_programs_report(make_input, kind, number, code, tmp_path):
    source = make_input(tmp_path / "input")
    program = run_program("-q", "-o", tmp_path / "pages", source, check=False)
    assert program.returncode == 1
    with pytest.raises(kind) as raised:
        saotables.read_month(source)
    error = raised.value
    assert error.number == number
    assert error.report.encode() == program.stderr
    assert error.file == str(source)
    if code is not None:
        assert error.errno == code and error.filename == str(source)
    if kind is saotables.DataError:
        assert isinstance(error, ValueError)
        column = "" if error.column is None else f" column {error.column}"
        assert f"saotables({error.file} line {error.line}{column})" in error.report


def test_a_file_name_that_is_not_utf8_is_reported_as_the_file_system_names_it(tmp_path):
    folder = os.fsencode(tmp_path)
    damaged = damaged_field(Path(os.fsdecode(folder + b"/d\xff.sao")))
    for name, raised in ((folder + b"/caf\xe9.sao", FileNotFoundError),
                         (os.fsencode(damaged), saotables.DataError)):
        with pytest.raises(raised) as error:
            saotables.read_month(name)
        assert error.value.file == os.fsdecode(name)


@pytest.mark.parametrize("read", [saotables.read_month, saotables.read_archive])
@pytest.mark.parametrize("inputs, raised, match", [
    ({"a.sao", "b.sao"}, TypeError, "not a set"),
    (frozenset({EXAMPLE_MONTH}), TypeError, "not a set"),
    ("month\0.sao", ValueError, "holds a NUL"),
    ([EXAMPLE_MONTH, b"/tmp\0x"], ValueError, "holds a NUL"),
])
def test_inputs_without_an_order_or_with_a_nul_are_refused(read, inputs, raised, match):
    with pytest.raises(raised, match=match):
        read(inputs)


@pytest.mark.parametrize("year, held", [(1677, False), (1678, True), (2261, True),
                                        (2262, False), (3000, False)])
def test_times_beyond_the_years_of_datetime64_are_refused_not_wrapped(year, held, tmp_path):
    document = tmp_path / "year.xml"
    document.write_text(f'<SAORecord StartTimeUTC="{year:04d}-12-31T12:00:00Z">'
                        '<CharacteristicList><URSI ID="00" Val="5.5"/></CharacteristicList>'
                        '</SAORecord>\n')
    month = quietly(document)
    assert (month.year, month.month) == (year, 12)
    assert b"December, " + str(year).encode() in month.tables()
    if held:
        assert month.hourly["time"].iloc[-1].year == year
        assert month.soundings["time"].iloc[0] == pd.Timestamp(f"{year}-12-31T12:00:00Z")
        return
    for frame in ("hourly", "soundings"):
        with pytest.raises(pd.errors.OutOfBoundsDatetime, match="years 1678 to 2261"):
            getattr(month, frame)


def test_damaged_field_is_reported_at_its_line_and_column(tmp_path):
    with pytest.raises(saotables.DataError) as raised:
        saotables.read_month(damaged_field(tmp_path / "input.sao"))
    assert (raised.value.line, raised.value.column) == (3, 8)


@pytest.mark.parametrize("names", [{"station": "two\nlines"}, {"system": "cr\r"},
                                   {"station": "nul\0"}])
def test_names_that_no_page_can_show_are_refused(names):
    with pytest.raises(ValueError, match="may not hold a line end"):
        saotables.read_month(EXAMPLE_MONTH, **names)


def test_a_name_is_cut_as_the_command_line_cuts_it(tmp_path):
    name = "Geophysical Observatory Tromsø"  # the ø's two bytes are the 30th and the 31st
    run_program("-q", "--station", name, "-o", tmp_path / "pages", EXAMPLE_MONTH)
    month = quietly(EXAMPLE_MONTH, station=name)
    assert month.tables() == (tmp_path / "pages").read_bytes()
    assert month.station == "Geophysical Observatory Troms"


def test_export_into_a_file_is_an_os_error(tmp_path):
    (tmp_path / "file").write_text("")
    month = quietly(EXAMPLE_MONTH)
    with pytest.raises(OSError) as raised:
        month.export(tmp_path / "file")
    program = run_program("-q", "-o", tmp_path / "pages", "--export", tmp_path / "file",
                          EXAMPLE_MONTH, check=False)
    assert raised.value.report.encode() == program.stderr
    assert raised.value.errno is not None


def test_an_input_without_soundings_is_the_programs_error(tmp_path):
    (tmp_path / "empty.sao").write_bytes(b"")
    for inputs, month in (([tmp_path / "empty.sao"], None), ([EXAMPLE_MONTH], "2005-05")):
        chosen = ["--month", month] if month else []
        program = run_program("-q", *chosen, "-o", tmp_path / "pages", *inputs, check=False)
        with pytest.raises(saotables.DataError) as raised:
            saotables.read_month(inputs, month=month)
        assert raised.value.report.encode() == program.stderr
        assert raised.value.number == 0
    with pytest.raises(ValueError):
        saotables.read_month([])


def test_notices_are_one_warning_per_kind_with_its_count(tmp_path):
    february = generate(tmp_path / "february.sao", "--month", "2", "--cadence", "2")
    # 2160 soundings a day, and a month of March among them
    inputs = [february, EXAMPLE_MONTH, february, february]
    program = run_program("--all-notices", "-o", tmp_path / "pages", *inputs)  # each one shown
    lost = program.stderr.count(b"Warning md(")
    mixed = program.stderr.count(b"Data for mixed months")
    assert lost > 0 and mixed > 0
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        month = saotables.read_month(inputs)
    repeated = int(re.search(rb"([0-9,]+) soundings repeat a time stamp already read",
                             program.stderr).group(1).replace(b",", b""))
    texts = [str(w.message) for w in caught if w.category is saotables.Notice]
    assert len(texts) == 3
    assert texts[0].startswith(f"{mixed} soundings of other months left out")
    assert texts[1].startswith(f"{lost} soundings beyond 1440 a day left out")
    assert texts[2] == f"{repeated} soundings repeat a time stamp already read"
    # each shown at the line that read the month, not somewhere inside the package
    assert {w.filename for w in caught if w.category is saotables.Notice} == {__file__}
    assert (month.left_out["mixed_months"], month.left_out["crowded_days"]) == (mixed, lost)


@pytest.mark.filterwarnings("ignore::saotables.Notice")
def test_reading_releases_the_interpreter_lock(tmp_path):
    # The reader waits for a FIFO's writer, and only this thread writes it: a reading that
    # held the lock would never see its input.
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    result = {}
    reader = threading.Thread(
        target=lambda: result.update(month=saotables.read_month(fifo, **EXAMPLE_NAMES)))
    reader.start()
    with open(fifo, "wb") as writer:
        writer.write(EXAMPLE_MONTH.read_bytes())
    reader.join(60)
    assert not reader.is_alive()
    assert result["month"].tables() == EXAMPLE_TABLES


@pytest.mark.filterwarnings("ignore::saotables.Notice")
def test_threads_read_months_at_the_same_time():
    with ThreadPoolExecutor(4) as pool:
        months = list(pool.map(lambda _: saotables.read_month(EXAMPLE_MONTH, **EXAMPLE_NAMES),
                               range(8)))
    assert all(m.tables() == EXAMPLE_TABLES for m in months)
    with ThreadPoolExecutor(4) as pool:
        assert set(pool.map(lambda m: m.tables(), [months[0]] * 8)) == {EXAMPLE_TABLES}


def test_cmake_install_puts_the_package_under_a_prefix(tmp_path):
    build = next(Path(os.environ["SAOTABLES_PYTHON_CMAKE_BUILD"]).glob("temp*/cmake"))
    subprocess.run(["cmake", "--build", build, "--target", "saotables", "_native", "-j", "2"],
                   check=True, capture_output=True)
    subprocess.run(["cmake", "--install", build, "--prefix", tmp_path], check=True,
                   capture_output=True)
    packages = next(tmp_path.glob("lib*/python3*/site-packages"))
    code = ("import saotables, sys; sys.stdout.buffer.write(saotables.read_month("
            f"{str(EXAMPLE_MONTH)!r}, station={EXAMPLE_NAMES['station']!r}, "
            f"system={EXAMPLE_NAMES['system']!r}).tables()); "
            "print(saotables.__file__, file=sys.stderr)")
    shown = subprocess.run(
        [sys.executable, "-c", code],
        env={**os.environ, "PYTHONPATH": str(packages)}, capture_output=True, check=True,
        cwd=tmp_path)
    assert shown.stdout == EXAMPLE_TABLES
    assert shown.stderr.decode().splitlines()[-1].startswith(str(packages))
    assert (tmp_path / "bin" / "saotables").is_file()


def test_the_readmes_example_runs_from_the_project_folder(monkeypatch, capsys):
    readme = (SOURCE / "README.md").read_text(encoding="utf-8")
    section = readme[readme.index("## From Python"):]
    example = section[section.index("```python\n") + 10:section.index("```\n", 1)]
    assert len(example.strip().splitlines()) == 5
    monkeypatch.chdir(SOURCE)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", saotables.Notice)
        exec(compile(example, "README.md", "exec"), {})
    shown = capsys.readouterr().out.splitlines()
    assert shown[0] == "2005 3 48.1 11.6"
    assert shown[1].split() == ["hour", "median", "count", "lower_quartile", "upper_quartile"]
    assert len(shown) == 2 + 24


def test_month_chooses_the_month_among_the_inputs(tmp_path):
    february = generate(tmp_path / "february.sao", "--year", "2010", "--month", "2", "--seed", "2")
    march = generate(tmp_path / "march.sao", "--year", "2010", "--month", "3", "--seed", "3")
    alone = saotables.read_month(march, **EXAMPLE_NAMES)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        chosen = saotables.read_month([february, march], month="2010-03", **EXAMPLE_NAMES)
    assert chosen.tables() == alone.tables()
    pd.testing.assert_frame_equal(chosen.soundings, alone.soundings)
    february_soundings = sum(saotables.read_month(february).soundings_filed)
    assert [str(w.message) for w in caught] == [
        f"{february_soundings} soundings of other months left out (the month is March 2010)"]
    with pytest.raises(saotables.DataError, match="no sounding of 2010-04 with a usable"):
        saotables.read_month([february, march], month="2010-04")
    for wrong in ("2010-13", "2010-3", "March", "0000-01"):
        with pytest.raises(ValueError, match="is not a month"):
            saotables.read_month(march, month=wrong)


def test_ctrl_c_ends_a_long_reading(tmp_path):
    # The writer's open returns once the reading has opened the FIFO: the signal comes while
    # the month is read, and the reading stops within the next records.
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    records = EXAMPLE_MONTH.read_bytes()

    def write():
        try:
            with open(fifo, "wb") as writer:
                writer.write(records)
                os.kill(os.getpid(), signal.SIGINT)
                for _ in range(20):
                    writer.write(records)
        except BrokenPipeError:
            pass

    writer = threading.Thread(target=write, daemon=True)
    writer.start()
    with pytest.raises(KeyboardInterrupt):
        saotables.read_month(fifo)
    writer.join(60)
    assert not writer.is_alive()


def test_ctrl_c_ends_a_reading_where_no_record_comes(tmp_path):
    # Ten gigabytes of blank lines, gzip members one after another (34 MB), give no record to
    # check for an interrupt after: it was seen only at the end, some ten seconds later. The
    # reading now looks before each block it reads.
    member = gzip.compress((b" " * 99 + b"\n") * 1_000_000, compresslevel=6)
    blank = tmp_path / "blank.sao.gz"
    with open(blank, "wb") as out:
        for _ in range(100):
            out.write(member)
    sent = []

    def interrupt():
        time.sleep(0.5)
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    threading.Thread(target=interrupt, daemon=True).start()
    with pytest.raises(KeyboardInterrupt):
        saotables.read_month(blank)
    assert sent and time.monotonic() - sent[0] < 2.0


def test_ctrl_c_ends_the_listing_of_a_tree_of_empty_folders(tmp_path):
    # 200,000 empty folders under -r give no block and no record to check for an interrupt
    # before: Ctrl-C was seen only when the listing ended, about three seconds later (seventeen
    # while the folders met were searched one by one). The listing now looks before each
    # folder. A process of its own takes the signal, so that a listing that does not end cannot
    # hold up the tests.
    tree = tmp_path / "tree"
    tree.mkdir()
    for outer in range(200):
        branch = tree / f"{outer:03d}"
        branch.mkdir()
        for inner in range(1000):
            (branch / f"{inner:03d}").mkdir()
    code = ("import sys, saotables\n"
            "print('listing', flush=True)\n"
            "try:\n"
            "    saotables.read_archive(sys.argv[1], recursive=True)\n"
            "except KeyboardInterrupt:\n"
            "    print('interrupted', flush=True)\n")
    reading = subprocess.Popen([sys.executable, "-c", code, str(tree)], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
    try:
        assert reading.stdout.readline() == "listing\n"
        time.sleep(0.3)
        sent = time.monotonic()
        reading.send_signal(signal.SIGINT)
        answer = reading.stdout.readline()
        answered = time.monotonic() - sent
        err = reading.communicate(timeout=60)[1]
    finally:
        reading.kill()
        reading.wait()
    assert answer == "interrupted\n", err
    assert answered < 1.0


def test_keep_going_leaves_damaged_inputs_out_as_the_program_does(tmp_path):
    folder = generate(tmp_path / "month", "--preset", "example", "--folder")
    names = sorted(folder.iterdir())
    names[100].write_bytes(b"garbage line\r\n")
    names[200].write_bytes(b"<!DOCTYPE html>\n<html></html>\n")
    with pytest.raises(saotables.DataError) as failed:
        quietly(folder, **EXAMPLE_NAMES)
    assert failed.value.number == 6101
    program = run_program("-k", "-o", tmp_path / "pages", "--station", EXAMPLE_NAMES["station"],
                          "--system", EXAMPLE_NAMES["system"], folder, check=False)
    assert program.returncode == 3
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        month = saotables.read_month(folder, keep_going=True, **EXAMPLE_NAMES)
    texts = [str(w.message) for w in caught if w.category is saotables.Notice]
    assert f"2 inputs left out in part or whole (first: {names[100]} line 1)" in texts
    assert month.tables() == (tmp_path / "pages").read_bytes()
    frame = month.left_out_inputs
    assert list(frame["file"]) == [str(names[100]), str(names[200])]
    assert list(frame["error"]) == [6101, 6540]
    assert frame["report"][1] == "not an SAO or SAO-XML file: it begins like HTML"
    archive = quietly_archive(folder, keep_going=True, **EXAMPLE_NAMES)
    assert all(len(m.left_out_inputs) == 2 for m in archive.values())
    # The frame is the program's left-out.csv.
    run_program("-k", "-q", "-o", tmp_path / "exported", "--export", tmp_path / "ex", folder,
                check=False)
    written = pd.read_csv(tmp_path / "ex" / "left-out.csv")
    assert list(written.columns) == list(frame.columns)
    for column in ("file", "line", "error", "report"):
        assert list(written[column]) == list(frame[column]), column
    month.export(tmp_path / "py")
    assert (tmp_path / "py" / "left-out.csv").read_bytes() == \
        (tmp_path / "ex" / "left-out.csv").read_bytes()


def test_a_file_cut_inside_a_record_is_a_notice_as_the_program_gives_it(tmp_path):
    whole = EXAMPLE_MONTH.read_bytes()
    cut = tmp_path / "cut.sao"
    cut.write_bytes(whole[: len(whole) // 2])
    program = run_program("-o", tmp_path / "pages", cut)
    notice = next(line.strip() for line in program.stderr.decode().splitlines()
                  if "ends inside a record" in line)
    assert notice.startswith(f"{cut} ends inside a record at line ")
    for keep_going in (False, True):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            month = saotables.read_month(cut, keep_going=keep_going)
        texts = [str(w.message) for w in caught if w.category is saotables.Notice]
        assert notice in texts, keep_going
        assert month.tables() == (tmp_path / "pages").read_bytes()
        assert len(month.left_out_inputs) == (1 if keep_going else 0)


def test_drop_repeats_tabulates_the_soundings_once(tmp_path):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        twice = saotables.read_month([EXAMPLE_MONTH, EXAMPLE_MONTH], drop_repeats=True,
                                     **EXAMPLE_NAMES)
    assert twice.tables() == EXAMPLE_TABLES
    texts = [str(w.message) for w in caught if w.category is saotables.Notice]
    assert any(text.endswith("repeated soundings left out") for text in texts)
    archive = quietly_archive([EXAMPLE_MONTH, EXAMPLE_MONTH], drop_repeats=True,
                              **EXAMPLE_NAMES)
    assert archive["2005-03"].tables() == EXAMPLE_TABLES


def quietly_archive(*arguments, **names) -> dict[str, saotables.Month]:
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", saotables.Notice)
        return saotables.read_archive(*arguments, **names)
