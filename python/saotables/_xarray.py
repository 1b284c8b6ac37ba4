"""A month (or an archive of months) as an xarray Dataset with CF-style attributes, ready for
``to_netcdf``. xarray is imported only when a Dataset is asked for."""

from __future__ import annotations

from typing import TYPE_CHECKING

import numpy as np
import pandas as pd

from . import _native
from ._times import month_start

if TYPE_CHECKING:
    import xarray

    from . import Month

# A characteristic's variable name (as its plot file is named: no prime) and its long name.
_LONG_NAMES = {
    "foF2": "ordinary critical frequency of the F2 layer",
    "foF1": "ordinary critical frequency of the F1 layer",
    "M3000F2": "maximum usable frequency factor of the F2 layer for 3000 km",
    "MUF3000F2": "maximum usable frequency of the F2 layer for 3000 km",
    "fmin": "lowest frequency of the ionogram's echoes",
    "foEs": "ordinary critical frequency of the sporadic E layer",
    "fmnF": "lowest frequency of the F layer's trace",
    "fmnE": "lowest frequency of the E layer's trace",
    "foE": "ordinary critical frequency of the E layer",
    "fxI": "highest frequency of the F layer's echoes",
    "hF": "minimum virtual height of the F trace",
    "hF2": "minimum virtual height of the F2 trace",
    "hE": "minimum virtual height of the E trace",
    "hEs": "minimum virtual height of the sporadic E trace",
}
_STATISTICS = ["median", "upper_quartile", "lower_quartile", "quartile_range", "upper_decile",
               "lower_decile"]
_CUT = "each value cut (not rounded) to the table unit, as the tables give it"


def _xarray():
    try:
        import xarray
    except ImportError as missing:
        raise ImportError("saotables: to_xarray needs xarray (Debian: python3-xarray)") \
            from missing
    return xarray


def _variable(name: str) -> str:
    return name.replace("'", "")


def _value_attributes(name: str, unit: str, table_unit: str, what: str) -> dict[str, str]:
    return {"long_name": f"{_LONG_NAMES[_variable(name)]}{what}", "units": unit or "1",
            "characteristic": name, "table_unit": table_unit.strip(), "comment": _CUT}


def _day_hour_variables(month: Month, xr) -> dict:
    hourly = month.hourly
    shape = (month.days, 24)
    variables = {}
    for name, unit, table_unit, _ in _native.characteristics():
        key = _variable(name)
        values = hourly[name].to_numpy(dtype=float).reshape(shape)
        variables[key] = xr.Variable(("day", "hour"), values,
                                     _value_attributes(name, unit, table_unit, ""))
        letters = hourly[f"{name}_letters"].fillna("").to_numpy(dtype=object).reshape(shape)
        variables[f"{key}_letters"] = xr.Variable(("day", "hour"), letters, {
            "long_name": f"letters after the {name} value in its page cell"})
    return variables


def _hour_variables(month: Month, xr) -> dict:
    statistics = month.statistics
    variables = {}
    for name, unit, table_unit, _ in _native.characteristics():
        rows = statistics[statistics["characteristic"] == name].sort_values("hour")
        key = _variable(name)
        for statistic in _STATISTICS:
            what = f", monthly {statistic.replace('_', ' ')} by hour"
            variables[f"{key}_{statistic}"] = xr.Variable(
                ("hour",), rows[statistic].to_numpy(dtype=float),
                _value_attributes(name, unit, table_unit, what))
        variables[f"{key}_count"] = xr.Variable(("hour",), rows["count"].to_numpy(), {
            "long_name": f"number of {name} values of the month by hour", "units": "1"})
    return variables


def _sounding_variables(month: Month, xr) -> dict:
    soundings = month.soundings
    variables = {"sounding_day": xr.Variable(("sounding",), soundings["day"].to_numpy(), {
        "long_name": "day of the month the sounding is filed under"})}
    for name, unit, _, _ in _native.characteristics():
        key = _variable(name)
        variables[f"{key}_record"] = xr.Variable(
            ("sounding",), soundings[name].to_numpy(dtype=float),
            {"long_name": f"{_LONG_NAMES[key]}, as the sounding's record gives it",
             "units": unit or "1", "characteristic": name})
        variables[f"{key}_record_letter"] = xr.Variable(
            ("sounding",), soundings[f"{name}_letter"].fillna("").to_numpy(dtype=object),
            {"long_name": f"the record's letter of its {name} value"})
    return variables


def _utc_naive(times: pd.Series) -> np.ndarray:
    return times.dt.tz_convert("UTC").dt.tz_localize(None).to_numpy()


def month_dataset(month: Month) -> xarray.Dataset:
    """The month as a Dataset: see ``Month.to_xarray``."""
    xr = _xarray()
    days = np.arange(1, month.days + 1)
    hours = np.arange(24)
    start = month_start(month.year, month.month)
    times = start + (days[:, None] - 1) * np.timedelta64(1, "D") + hours * np.timedelta64(1, "h")
    variables = {**_day_hour_variables(month, xr), **_hour_variables(month, xr),
                 **_sounding_variables(month, xr)}
    variables["soundings_filed"] = xr.Variable(("day",), np.asarray(month.soundings_filed), {
        "long_name": "soundings filed under the day", "units": "1"})
    dataset = xr.Dataset(variables, coords={
        "day": ("day", days, {"long_name": "day of the month"}),
        "hour": ("hour", hours, {"long_name": "full hour (UTC)"}),
        "time": (("day", "hour"), times, {"standard_name": "time",
                                          "long_name": "day and full hour (UTC)"}),
        "sounding": ("sounding", np.arange(len(variables["sounding_day"])), {
            "long_name": "the sounding's place among the month's filed soundings, in their order"}),
        "sounding_time": (("sounding",), _utc_naive(month.soundings["time"]), {
            "standard_name": "time", "long_name": "time stamp of the sounding (UTC)"}),
        "latitude": ((), np.nan if month.latitude is None else month.latitude, {
            "standard_name": "latitude", "units": "degrees_north"}),
        "longitude": ((), np.nan if month.longitude is None else month.longitude, {
            "standard_name": "longitude", "units": "degrees_east"}),
    })
    start_text = f"{month.year:04d}-{month.month:02d}-01"
    dataset["time"].encoding.update(units=f"hours since {start_text}",
                                    calendar="proleptic_gregorian")
    dataset["sounding_time"].encoding.update(units=f"seconds since {start_text}",
                                             calendar="proleptic_gregorian")
    dataset.attrs = {
        "Conventions": "CF-1.8",
        "title": f"monthly tables of ionospheric characteristics, "
                 f"{month.year:04d}-{month.month:02d} {month.station}".rstrip(),
        "station": month.station, "system": month.system,
        "year": month.year, "month": month.month,
        "source": f"saotables {_native.version}",
        "comment": f"Values are the tables' values: {_CUT}.",
        **{f"left_out_{reason}": count for reason, count in month.left_out.items()},
    }
    return dataset


def archive_dataset(archive: dict[str, Month]) -> xarray.Dataset:
    """The months stacked by month: see ``saotables.months_dataset``."""
    xr = _xarray()
    if not archive:
        raise ValueError("saotables: the archive holds no month")
    keys = sorted(archive)
    months = []
    for key in keys:
        dataset = month_dataset(archive[key])
        # What differs from month to month becomes a variable of the month.
        dataset = dataset.reset_coords(["latitude", "longitude"])
        dataset = dataset.assign({name: ((), dataset.attrs.pop(name))
                                  for name in list(dataset.attrs) if name.startswith("left_out_")})
        for name in ("title", "year", "month"):
            del dataset.attrs[name]
        months.append(dataset.drop_vars("time").expand_dims(month=[key]))
    letters = {name: "" for name in months[0].data_vars
               if name.endswith("_letters") or name.endswith("_letter")}
    stacked = xr.concat(months, dim="month", join="outer", fill_value=letters or None,
                        combine_attrs="drop_conflicts")
    starts = pd.to_datetime([f"{key}-01" for key in keys]).to_numpy()[:, None, None]
    days = stacked["day"].to_numpy()[None, :, None]
    times = starts + (days - 1) * np.timedelta64(1, "D") + \
        stacked["hour"].to_numpy()[None, None, :] * np.timedelta64(1, "h")
    in_month = (days <= np.array([archive[k].days for k in keys])[:, None, None])
    times = np.where(in_month, times, np.datetime64("NaT"))
    stacked = stacked.assign_coords(time=(("month", "day", "hour"), times, {
        "standard_name": "time", "long_name": "day and full hour (UTC)"}))
    stacked["time"].encoding.update(units=f"hours since {keys[0]}-01",
                                    calendar="proleptic_gregorian")
    stacked["sounding_time"].encoding.update(units=f"seconds since {keys[0]}-01",
                                             calendar="proleptic_gregorian")
    for name in ("latitude", "longitude"):
        stacked = stacked.set_coords(name)
    stacked["month"].attrs["long_name"] = "month (YYYY-MM)"
    stacked.attrs["title"] = ("monthly tables of ionospheric characteristics, "
                              f"{keys[0]} to {keys[-1]} {stacked.attrs.get('station', '')}").rstrip()
    return stacked
