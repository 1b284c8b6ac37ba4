"""saotables: the monthly tables of an ionosonde station's SAO records, as pandas DataFrames.

The records are read by the program's own reader (the same code as the ``saotables`` command,
at its speed), and the tables, pages and exports are the program's own:

    import saotables
    month = saotables.read_month("TR169/2020/04", station="Tromso", system="DPS-4")
    print(month.year, month.month, month.latitude, month.longitude)
    month.statistics.query("characteristic == 'foF2'")[["hour", "median", "count"]]
    month.hourly.plot(x="time", y="foF2")

``read_month`` reads one station-month; ``Month`` holds it (``.hourly``, ``.statistics``,
``.soundings``, ``.tables()``, ``.export(folder)``). Bad data raise ``DataError`` (a
``ValueError``), failures of the system an ``OSError`` with its errno; both carry the report's
number, file, line and column and its text as the program prints it. Notices (soundings of
other months, soundings beyond 1440 a day) go to Python's ``warnings`` as ``Notice``, one per
kind with its count.
"""

from __future__ import annotations

import os
import re
import warnings
from typing import TYPE_CHECKING, Iterable, Union

import numpy as np
import pandas as pd

from . import _native, _xarray
from ._times import month_start
from ._errors import DataError

if TYPE_CHECKING:
    import xarray

    PathName = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
else:
    PathName = Union[str, bytes, os.PathLike]

__all__ = ["DataError", "Month", "Notice", "months_dataset", "months_frame", "read_archive",
           "read_month", "stations_frame"]
__version__: str = _native.version

_CHARACTERISTICS = [name for name, _, _, _ in _native.characteristics()]
_MONTH_NAMES = ["", "January", "February", "March", "April", "May", "June", "July", "August",
                "September", "October", "November", "December"]


class Notice(UserWarning):
    """A notice of the reading: soundings of other months, or beyond 1440 a day, left out."""


def _path_bytes(name: PathName) -> bytes:
    path = os.fsencode(name)
    if not path:
        raise ValueError("saotables: an input name is empty")
    if b"\0" in path:
        raise ValueError(f"saotables: the input name {name!r} holds a NUL")
    return path


def _input_names(inputs: PathName | Iterable[PathName]) -> list[bytes]:
    if isinstance(inputs, (str, bytes, os.PathLike)):
        return [_path_bytes(inputs)]
    if isinstance(inputs, (set, frozenset)):
        raise TypeError("saotables: the inputs are read in their order: give a list, not a set")
    names = [_path_bytes(name) for name in inputs]
    if not names:
        raise ValueError("saotables: no input given")
    return names


def _page_name(name: str | None, what: str) -> bytes | None:
    if name is None:
        return None
    if "\n" in name or "\r" in name or "\0" in name:
        raise ValueError(f"saotables: the {what} name may not hold a line end or a NUL")
    return name.encode("utf-8")


def _chosen_month(month: str | None) -> tuple[int, int] | None:
    if month is None:
        return None
    found = re.fullmatch(r"(\d{4})-(\d{2})", month) if isinstance(month, str) else None
    if not found or not 1 <= int(found.group(2)) <= 12 or int(found.group(1)) == 0:
        raise ValueError(f"saotables: month={month!r} is not a month YYYY-MM")
    return int(found.group(1)), int(found.group(2))


def _utc_times(year: int, month: int, day: np.ndarray, after: np.ndarray,
               unit: str) -> pd.DatetimeIndex:
    """The times of the month's days (from 1) and the time after each day's start."""
    start = month_start(year, month)
    times = start + (day - 1) * np.timedelta64(1, "D") + after * np.timedelta64(1, unit)
    return pd.DatetimeIndex(times).tz_localize("UTC")


_LEFT_OUT_COLUMNS = ["file", "line", "column", "error", "report"]


class Month:
    """One station-month as the program tabulates it.

    ``year``, ``month`` (1..12), ``days`` (the days of the month), ``station`` and ``system``
    (as given, without trailing blanks), ``station_code`` (the URSI code of the station the
    month is of, None for records that give none), ``latitude`` and ``longitude`` (degrees, rounded to
    tenths as the pages print them, as the last record gave them; None where no record gave a
    number), ``soundings_filed`` (per day, from day 1) and ``left_out`` (the soundings read but
    not filed, by reason).

    ``hourly``: a row per day and hour, ``time`` (datetime64[ns, UTC], the day and hour), then
    for each characteristic in page order its value in its physical unit (MHz, km, none for
    M3000F2; NaN where the page's cell is blank) and ``<name>_letters``, the two characters
    after the value in its page cell: the numbers of ``hourly.csv``.
    ``statistics``: a row per characteristic and hour: ``characteristic``, ``unit``, ``hour``,
    ``median``, ``count``, ``upper_quartile``, ``lower_quartile``, ``quartile_range``,
    ``upper_decile``, ``lower_decile`` (NaN where the hour's count gives no such statistic):
    the rows of ``statistics.csv``.
    ``soundings``: every filed sounding: ``time`` (its time stamp, UTC), ``day`` (the day it is
    filed under: from 23:55 on a sounding counts for 00 UT of the next day), and per
    characteristic its value as measured, exactly as the record gives it (``foF2``: 3.475), its
    value as filed, cut to the table unit as the pages and ``hourly`` show it (``foF2_table``:
    3.4), both NaN where the record carries none, and ``<name>_letter``: the rows of
    ``soundings.csv``, whose values are the measured ones.
    ``tables()``: the fourteen pages, the bytes the program writes. ``export(folder)``: what
    ``--export`` writes. Each access to a frame makes a new one, which is the caller's to change.
    """

    def __init__(self, native: _native.ReadMonth) -> None:
        self._native = native
        about = native.description()
        self.year: int = about["year"]
        self.month: int = about["month"]
        self.days: int = about["days"]
        self.station: str = about["station"]
        self.station_code: str | None = about["station_code"]
        self.system: str = about["system"]
        self.latitude: float | None = about["latitude"]
        self.longitude: float | None = about["longitude"]
        self.soundings_filed: list[int] = about["soundings_filed"]
        self.left_out: dict[str, int] = {
            "mixed_months": about["mixed_months"],
            "crowded_days": sum(about["crowded_days"].values()),
            "unusable_time_stamps": about["unusable_time_stamps"],
            "past_last_day": about["past_last_day"],
        }
        # The inputs left out of the reading (keep_going), the run's rows shared by its months:
        # file, line, column, error, report.
        self._left_out_rows: list[tuple] = []
        self._crowded_days: dict[int, int] = about["crowded_days"]
        self._tables: bytes | None = None

    @property
    def left_out_inputs(self) -> pd.DataFrame:
        """The inputs the reading left out (with ``keep_going``): a row each, ``file``,
        ``line``, ``column``, ``error`` and ``report``; the run's, the same for its every month."""
        return pd.DataFrame(self._left_out_rows, columns=_LEFT_OUT_COLUMNS)

    @left_out_inputs.setter
    def left_out_inputs(self, frame: pd.DataFrame) -> None:
        self._left_out_rows = list(frame[_LEFT_OUT_COLUMNS].itertuples(index=False, name=None))

    def __repr__(self) -> str:
        return (f"<saotables.Month {self.year:04d}-{self.month:02d} {self.station!r}: "
                f"{sum(self.soundings_filed)} soundings>")

    @property
    def hourly(self) -> pd.DataFrame:
        """A row per day and hour: ``time``, then per characteristic its value and letters."""
        columns = self._native.hourly_columns()
        times = _utc_times(self.year, self.month, columns.pop("day"), columns.pop("hour"), "h")
        return pd.DataFrame({"time": times, **columns}, copy=False)  # arrays of its own

    @property
    def statistics(self) -> pd.DataFrame:
        """A row per characteristic and hour: the seven statistics of the page."""
        columns = self._native.statistics_columns()
        for name in ("characteristic", "unit"):
            columns[name] = np.array(columns[name], dtype=object)
        return pd.DataFrame(columns, copy=False)

    @property
    def soundings(self) -> pd.DataFrame:
        """Every filed sounding: its time stamp, its day, and per characteristic its value as
        measured (``foF2``, as the record gives it), as filed (``foF2_table``, cut to the table
        unit as on the pages) and its letter (``foF2_letter``)."""
        columns = self._native.sounding_columns()
        day = columns.pop("day")
        frame: dict[str, object] = {
            "time": _utc_times(self.year, self.month, day, columns.pop("seconds"), "s"),
            "day": day}
        for name, column in columns.items():
            if name.endswith("_letter"):
                column = np.frombuffer(column, dtype="S1").astype("U1").astype(object)
            frame[name] = column
        return pd.DataFrame(frame, copy=False)

    def tables(self) -> bytes:
        """The fourteen pages: the bytes the program writes for the same inputs and names."""
        if self._tables is None:
            self._tables = self._native.table_pages()
        return self._tables

    def export(self, folder: PathName) -> None:
        """Writes what ``--export folder`` writes (hourly.csv, soundings.csv, statistics.csv,
        month.json, left-out.csv of ``left_out_inputs``, a plot per characteristic, index.html)
        into the folder, made where missing. Files of these names are replaced whole, all
        together once every one is written; other files are left alone.
        """
        def number(value: object) -> int:
            return 0 if pd.isna(value) else int(value)

        rows = [(str(file), number(line), number(column), number(error), str(report))
                for file, line, column, error, report in self.left_out_inputs.itertuples(
                    index=False, name=None)]
        self._native.export(os.fsencode(folder), rows)

    def to_xarray(self) -> xarray.Dataset:
        """The month as an xarray Dataset (xarray from Debian's python3-xarray).

        Per characteristic (named as its plot: ``hF2`` for h'F2) a ``day`` x ``hour`` variable
        of its table values (NaN where the page's cell is blank) and ``<name>_letters``; per
        hour its statistics, ``<name>_median``, ``_upper_quartile``, ``_lower_quartile``,
        ``_quartile_range``, ``_upper_decile``, ``_lower_decile`` and ``_count``;
        ``soundings_filed`` per day; and per filed sounding (dimension ``sounding``, with
        ``sounding_time`` and ``sounding_day``) ``<name>_record``, the value as the record gives
        it, and ``<name>_record_letter``. Coordinates ``day``, ``hour``, ``time`` (day x hour,
        the full hour in UTC), ``latitude`` and ``longitude``. CF-style attributes: ``units``,
        ``long_name``, the table unit, the station, system and month. The day x hour values
        and the statistics are those of the pages: cut to the table unit. ``to_netcdf(path)``
        writes it (with Debian's python3-netcdf4).
        """
        return _xarray.month_dataset(self)


def _soundings(count: int, one: str, many: str) -> str:
    return f"1 {one}" if count == 1 else f"{count} {many}"


def _warn_other_months(count: int, where: str) -> None:
    if count:
        text = _soundings(count, "sounding of another month", "soundings of other months")
        warnings.warn(Notice(f"{text} left out{where}"), stacklevel=3)  # the caller's line


def _warn_crowded_days(count: int, where: str) -> None:
    if count:
        text = _soundings(count, "sounding", "soundings")
        warnings.warn(Notice(f"{text} beyond 1440 a day left out ({where})"), stacklevel=3)


def _warn_other_stations(count: int) -> None:
    """The program's line at the end of a run with --code, as a Notice."""
    if count:
        text = (f"{count:,} sounding of another station" if count == 1
                else f"{count:,} soundings of other stations")
        warnings.warn(Notice(f"{text} left out"), stacklevel=3)  # the caller's line


def _crowded_days(month: Month) -> str:
    days = ", ".join(str(day) for day in month._crowded_days)
    return ("day " if len(month._crowded_days) == 1 else "days ") + days


def _codes(code: str | Iterable[str] | None) -> list[str]:
    if code is None:
        return []
    codes = [code] if isinstance(code, str) else list(code)
    if not all(isinstance(c, str) for c in codes):
        raise TypeError("saotables: code is a station's URSI code or a list of them")
    return codes


def _take_left_out(months: Iterable[Month],
                   left_out: tuple[list[tuple], str, list[str]]) -> None:
    """The inputs left out (with keep_going) as each month's ``left_out_inputs`` frame, the
    files that end inside a record and the line that counts the inputs left out as Notices."""
    rows, summary, cuts = left_out
    for month in months:
        month._left_out_rows = rows  # one list for them all: each access makes its own frame
    for notice in cuts:
        warnings.warn(Notice(notice), stacklevel=3)  # the caller's line
    if summary:
        warnings.warn(Notice(summary), stacklevel=3)  # the caller's line


def read_month(inputs: PathName | Iterable[PathName], *, month: str | None = None,
               station: str | None = None, system: str | None = None,
               recursive: bool = False, code: str | Iterable[str] | None = None,
               keep_going: bool = False, drop_repeats: bool = False) -> Month:
    """Reads one station-month, with the program's own reader.

    ``inputs`` is a path or a list of paths, read in turn as one stream of records as the
    command line takes them: SAO files (the old layout and SAO-4, LF or CR LF line ends),
    SAO-XML files, gzip-compressed files, and folders (their ``.sao``, ``.sao.gz``, ``.xml``
    and ``.xml.gz`` files, in byte order of their names; with ``recursive`` those of their
    subfolders too, at any depth, as ``-r``). The month is that of the first
    sounding with a usable time stamp, or the one ``month`` names (``"YYYY-MM"``): soundings of
    other months are then left out, counted in one notice, as they are after the first.
    ``station`` and ``system`` are the names on the pages (at most 30 bytes of UTF-8, as the
    command line takes them); where one is not given, the records' names take its place, as in
    an options run. A month is one station's: soundings of two stations in it raise the
    program's error (a ``DataError`` naming the month and the codes) unless ``code`` (an URSI
    code, any case, or a list of them; ``"NOCODE"`` for records that give none) keeps only
    those stations' soundings. Reading runs without Python's interpreter lock, so threads read months at
    the same time; Ctrl-C ends a long reading (KeyboardInterrupt).

    Returns a ``Month`` (see ``help(saotables.Month)``).

    Bad data raise ``saotables.DataError`` (a ``ValueError``); a failure of the system raises an
    ``OSError`` with its errno (a missing input is a ``FileNotFoundError``). Both carry
    ``.number`` (6101 for F6101), ``.file``, ``.line`` and ``.column`` (None where the report
    gives none), ``.message`` and ``.report``, the report as the program writes it to standard
    error. An input without any sounding with a usable time stamp (or of the month asked for)
    is a ``DataError`` too, with the program's report and ``.number`` 0.

    What the program shows as notices goes to Python's ``warnings`` as ``saotables.Notice``,
    one per kind with its count: ``476 soundings of other months left out (the month is April
    2020)``, ``1441 soundings beyond 1440 a day left out (days 4, 5)``, ``476 soundings repeat a
    time stamp already read``; with ``code`` the program's last line, ``1,234 soundings of
    other stations left out``; and, with or without ``keep_going``, one for each of the first
    ten files that end inside a record (``x.SAO ends inside a record at line 12: its complete
    records are read``), whose complete records are read.

    With ``keep_going`` an input that cannot be opened or read to its end is left out, as
    ``-k`` leaves it out, instead of raising: the soundings read from it before the failure
    count, and one Notice counts the inputs left out (``2 inputs left out in part or whole
    (first: x.SAO line 12)``). ``Month.left_out_inputs`` is then a DataFrame of them, with
    the columns of the program's ``left-out.csv``: ``file``, ``line``, ``column``, ``error`` (6101 for F6101; NaN where the report gives
    none) and ``report``. With ``drop_repeats`` only the first one read of soundings with the
    same time stamp is filed, as ``--drop-repeats`` does.
    """
    names = _input_names(inputs)
    chosen = _chosen_month(month)
    station_name, system_name = _page_name(station, "station"), _page_name(system, "system")
    if chosen is None:
        native, repeated, other_stations, left_out = _native.read_first_month(
            names, station_name, system_name, bool(recursive), _codes(code), bool(keep_going),
            bool(drop_repeats))
        read = Month(native)
        other_months = read.left_out["mixed_months"]
    else:
        months, other_months, _, other_stations, left_out = _native.read_months(
            names, station_name, system_name, chosen, bool(recursive), _codes(code),
            bool(keep_going), bool(drop_repeats))
        read, repeated = Month(months[0]), 0
    _take_left_out([read], left_out)
    _warn_other_months(other_months,
                       f" (the month is {_MONTH_NAMES[read.month]} {read.year})")
    _warn_crowded_days(read.left_out["crowded_days"], _crowded_days(read))
    _warn_other_stations(other_stations)
    if repeated and drop_repeats:
        text = _soundings(repeated, "repeated sounding", "repeated soundings")
        warnings.warn(Notice(f"{text} left out"), stacklevel=2)
    elif repeated:
        text = _soundings(repeated, "sounding repeats", "soundings repeat")
        warnings.warn(Notice(f"{text} a time stamp already read"), stacklevel=2)
    return read


def _month_key(month: Month) -> str:
    return f"{month.year:04d}-{month.month:02d}"


def _station_text(month: Month) -> str:
    return month.station_code or "NOCODE"


def read_archive(inputs: PathName | Iterable[PathName], *, recursive: bool = False,
                 station: str | None = None, system: str | None = None,
                 code: str | Iterable[str] | None = None, keep_going: bool = False,
                 drop_repeats: bool = False) -> dict[str, Month]:
    """Reads every month of an archive in one reading, as ``--each-month`` does.

    ``inputs`` as for ``read_month``, in any order of time; with ``recursive`` a folder stands
    also for the SAO files of its subfolders, at any depth (as ``-r``). Returns a ``Month`` for
    every month with at least one filed sounding, by its name ``"YYYY-MM"``, oldest first; each
    is what ``read_month(inputs, month="YYYY-MM")`` gives (its station's position that of the
    last record that counted for it). Errors and notices as for ``read_month``; soundings of no
    month (time stamps that cannot be used) are only counted. An archive of many stations
    gives every station's months, each one station's, by ``"CODE/YYYY-MM"`` (``NOCODE`` for
    records without a code), as ``--each-month -o '{station}/...'`` writes them; ``code``
    keeps only those stations, as for ``read_month``. ``keep_going`` and ``drop_repeats`` as
    for ``read_month``; every month's ``left_out_inputs`` is the run's.
    """
    names = _input_names(inputs)
    months, _, _, other_stations, left_out = _native.read_months(
        names, _page_name(station, "station"), _page_name(system, "system"), None,
        bool(recursive), _codes(code), bool(keep_going), bool(drop_repeats))
    read = sorted(map(Month, months), key=lambda m: (_station_text(m), m.year, m.month))
    apart = len({_station_text(m) for m in read}) > 1
    archive = {(f"{_station_text(m)}/" if apart else "") + _month_key(m): m for m in read}
    _take_left_out(archive.values(), left_out)
    crowded = {key: m for key, m in archive.items() if m.left_out["crowded_days"]}
    _warn_crowded_days(sum(m.left_out["crowded_days"] for m in crowded.values()),
                       "; ".join(f"{key} {_crowded_days(m)}" for key, m in crowded.items()))
    _warn_other_stations(other_stations)
    return archive


def months_frame(archive: dict[str, Month]) -> pd.DataFrame:
    """The archive's ``months.csv`` as a DataFrame: the rows of every month's ``statistics``,
    by station then oldest first, after a leading ``station`` (its code, ``NOCODE`` for none)
    and ``month`` (``"YYYY-MM"``): the network's ``months.csv``."""
    frames = []
    for month in sorted(archive.values(), key=lambda m: (_station_text(m), m.year, m.month)):
        frame = month.statistics
        frame.insert(0, "month", np.array([_month_key(month)] * len(frame), dtype=object))
        frame.insert(0, "station", np.array([_station_text(month)] * len(frame), dtype=object))
        frames.append(frame)
    if not frames:
        columns = ["station", "month", "characteristic", "unit", "hour",
                   *_native.statistics_keys()]
        return pd.DataFrame(columns=columns)
    return pd.concat(frames, ignore_index=True)


def stations_frame(archive: dict[str, Month]) -> pd.DataFrame:
    """The stations of an archive (from ``read_archive``), a row each in order of their codes:
    ``station`` (the code, ``NOCODE`` for none), ``name``, ``system`` (of its last month that
    names them), ``latitude``, ``longitude`` (of its last month), ``first_month``,
    ``last_month``, ``months`` and ``soundings`` (filed): the network's ``stations.csv``."""
    rows: dict[str, dict] = {}
    for month in sorted(archive.values(), key=lambda m: (_station_text(m), m.year, m.month)):
        row = rows.setdefault(_station_text(month), {
            "station": _station_text(month), "name": "", "system": "", "latitude": None,
            "longitude": None, "first_month": _month_key(month), "last_month": "",
            "months": 0, "soundings": 0})
        if month.station:
            row["name"] = month.station
        if month.system:
            row["system"] = month.system
        row["latitude"], row["longitude"] = month.latitude, month.longitude
        row["last_month"] = _month_key(month)
        row["months"] += 1
        row["soundings"] += sum(month.soundings_filed)
    columns = ["station", "name", "system", "latitude", "longitude", "first_month",
               "last_month", "months", "soundings"]
    return pd.DataFrame(list(rows.values()), columns=columns)


def months_dataset(archive: dict[str, Month]) -> xarray.Dataset:
    """An archive's months (from ``read_archive``) as one xarray Dataset: the variables of
    ``Month.to_xarray`` stacked along a ``month`` dimension (``"YYYY-MM"``, oldest first), the
    days of shorter months and the soundings of months with fewer padded (NaN, empty letters,
    no time), the station's ``latitude`` and
    ``longitude`` and the counts ``left_out_*`` by month."""
    return _xarray.archive_dataset(archive)
