"""Many stations: every Month is one station's, read_month refuses a month of two stations as
the program does, code= chooses, read_archive gives every station's months, and the frames
of the network (months_frame's station column, stations_frame)."""

from __future__ import annotations

import pickle
import warnings

import pytest

import saotables
from conftest import real_file, run_program


@pytest.fixture()
def two_stations(tmp_path):
    """Grahamstown's real record, and the same record as a station ZZ99Z, in one folder."""
    record = real_file("grahamstown-2017-09-05-1245.sao").read_bytes()
    (tmp_path / "net").mkdir()
    (tmp_path / "net" / "a.sao").write_bytes(record)
    (tmp_path / "net" / "b.sao").write_bytes(
        record.replace(b"/GR13L, NAME Grahamstown", b"/ZZ99Z, NAME Elsewhere  "))
    return tmp_path / "net"


def test_a_month_of_two_stations_is_the_programs_error(two_stations):
    shown = run_program("-q", two_stations, check=False)
    assert shown.returncode == 1
    for month in (None, "2017-09"):
        with pytest.raises(saotables.DataError) as raised:
            saotables.read_month(two_stations, month=month)
        assert raised.value.report == shown.stderr.decode()
        assert "2017-09 holds soundings of 2 stations (GR13L, ZZ99Z)" in raised.value.message


def test_code_chooses_the_station(two_stations, tmp_path):
    shown = run_program("--code", "ZZ99Z", "-o", tmp_path / "t.txt", two_stations)
    count_line = shown.stderr.decode().splitlines()[-1].strip()
    assert count_line == "1 sounding of another station left out"
    for month in (None, "2017-09"):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            chosen = saotables.read_month(two_stations, month=month, code="zz99z")
        notices = [w for w in caught if w.category is saotables.Notice]
        assert [str(w.message) for w in notices] == [count_line]
        assert notices[0].filename == __file__  # the caller's line
        assert chosen.station_code == "ZZ99Z"
        assert chosen.station == "Elsewhere (ZZ99Z)"
        assert chosen.tables() == run_program("-q", "--code", "ZZ99Z", two_stations).stdout
        assert pickle.loads(pickle.dumps(chosen)).station_code == "ZZ99Z"
    with pytest.raises(ValueError):
        saotables.read_month(two_stations, code="GR-13")


def test_an_archive_gives_every_stations_months(two_stations, tmp_path):
    archive = saotables.read_archive(two_stations)
    assert list(archive) == ["GR13L/2017-09", "ZZ99Z/2017-09"]
    run_program("-q", "--each-month", "-o", tmp_path / "t" / "{station}" / "{year}-{month}.txt",
                two_stations)
    for key, month in archive.items():
        assert month.station_code == key[:5]
        assert month.tables() == (tmp_path / "t" / key[:5] / f"{key[6:]}.txt").read_bytes()
    frame = saotables.months_frame(archive)
    assert list(frame["station"].unique()) == ["GR13L", "ZZ99Z"]
    stations = saotables.stations_frame(archive)
    assert list(stations["station"]) == ["GR13L", "ZZ99Z"]
    assert list(stations["name"]) == ["Grahamstown (GR13L)", "Elsewhere (ZZ99Z)"]
    assert list(stations["months"]) == [1, 1]
    assert list(stations["first_month"]) == ["2017-09", "2017-09"]
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        assert list(saotables.read_archive(two_stations, code="GR13L")) == ["2017-09"]
    assert [str(w.message) for w in caught if w.category is saotables.Notice] == [
        "1 sounding of another station left out"]
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # all of them chosen: no notice
        saotables.read_archive(two_stations, code=["GR13L", "ZZ99Z"])
