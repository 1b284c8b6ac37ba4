"""A month and an archive as xarray Datasets: the same numbers as the frames (which the other
tests check against the program's exports), CF-style attributes, and netCDF files that read
back the same."""

from __future__ import annotations

import warnings

import numpy as np
import pytest

import saotables
from conftest import EXAMPLE_MONTH, generate

xr = pytest.importorskip("xarray", reason="python3-xarray is not installed")

# A few characteristics: variable name, page name, units, table unit.
ATTRIBUTES = [("foF2", "foF2", "MHz", "0.1 MHz"), ("foE", "foE", "MHz", "0.01 MHz"),
              ("M3000F2", "M3000F2", "1", "0.01"), ("hF2", "h'F2", "km", "1.0 km")]
STATISTICS = ["median", "upper_quartile", "lower_quartile", "quartile_range", "upper_decile",
              "lower_decile", "count"]


def quietly(read, *arguments, **options):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", saotables.Notice)
        return read(*arguments, **options)


def assert_same_as_frames(dataset, month):
    hourly = month.hourly
    times = hourly["time"].dt.tz_convert("UTC").dt.tz_localize(None).to_numpy()
    np.testing.assert_array_equal(dataset["time"].to_numpy().ravel(), times)
    statistics = month.statistics
    for variable, name, _, _ in ATTRIBUTES:
        np.testing.assert_array_equal(dataset[variable].to_numpy().ravel(),
                                      hourly[name].to_numpy())
        assert list(dataset[f"{variable}_letters"].to_numpy().ravel()) == \
            list(hourly[f"{name}_letters"].fillna(""))
        rows = statistics[statistics["characteristic"] == name]
        for statistic in STATISTICS:
            np.testing.assert_array_equal(dataset[f"{variable}_{statistic}"].to_numpy(),
                                          rows[statistic].to_numpy())
    assert list(dataset["soundings_filed"].to_numpy()) == month.soundings_filed
    # Every filed sounding with its values as its record gives them.
    soundings = month.soundings
    filed = dataset.isel(sounding=slice(0, len(soundings)))
    np.testing.assert_array_equal(
        filed["sounding_time"].to_numpy(),
        soundings["time"].dt.tz_convert("UTC").dt.tz_localize(None).to_numpy())
    for variable, name, _, _ in ATTRIBUTES:
        np.testing.assert_array_equal(filed[f"{variable}_record"].to_numpy(),
                                      soundings[name].to_numpy())
        assert list(filed[f"{variable}_record_letter"].to_numpy()) == \
            list(soundings[f"{name}_letter"].fillna(""))


def test_a_month_as_a_dataset_holds_its_tables_and_reads_back_from_netcdf(tmp_path):
    pytest.importorskip("netCDF4", reason="python3-netcdf4 is not installed")
    month = quietly(saotables.read_month, EXAMPLE_MONTH, station="Example Station")
    dataset = month.to_xarray()
    assert dict(dataset.sizes) == {"day": 31, "hour": 24, "sounding": len(month.soundings)}
    # foF2 as measured beside foF2 on the page: the page's is cut to 0.1 MHz.
    measured = dataset["foF2_record"].to_numpy()
    assert np.nanmax(np.abs(measured - np.floor(measured * 10 + 0.01) / 10)) > 0
    assert_same_as_frames(dataset, month)
    for variable, name, units, table_unit in ATTRIBUTES:
        attributes = dataset[variable].attrs
        assert (attributes["units"], attributes["table_unit"], attributes["characteristic"]) == \
            (units, table_unit, name)
        assert attributes["long_name"] and "cut" in attributes["comment"]
    assert dataset["latitude"].item() == 48.1 and dataset["longitude"].item() == 11.6
    assert dataset["latitude"].attrs["units"] == "degrees_north"
    assert (dataset.attrs["station"], dataset.attrs["year"], dataset.attrs["month"]) == \
        ("Example Station", 2005, 3)
    assert dataset.attrs["left_out_mixed_months"] == 1
    dataset.to_netcdf(tmp_path / "month.nc")
    assert xr.load_dataset(tmp_path / "month.nc").identical(dataset)


def test_an_archive_stacks_its_months_padding_the_shorter_ones(tmp_path):
    pytest.importorskip("netCDF4", reason="python3-netcdf4 is not installed")
    (tmp_path / "archive").mkdir()
    for month, latitude in ((2, -33.9), (3, 48.1), (4, 69.6)):
        generate(tmp_path / "archive" / f"2005-{month:02d}.sao", "--year", 2005, "--month", month,
                 "--cadence", 60, "--lat", latitude, "--seed", month)
    archive = quietly(saotables.read_archive, tmp_path / "archive")
    dataset = saotables.months_dataset(archive)
    assert list(dataset["month"].to_numpy()) == ["2005-02", "2005-03", "2005-04"]
    longest = max(len(month.soundings) for month in archive.values())
    assert dict(dataset.sizes) == {"month": 3, "day": 31, "hour": 24, "sounding": longest}
    assert list(dataset["latitude"].to_numpy()) == [-33.9, 48.1, 69.6]
    for key, month in archive.items():
        stacked = dataset.sel(month=key)
        assert_same_as_frames(stacked.isel(day=slice(0, month.days)), month)
        beyond = stacked.isel(day=slice(month.days, None))
        assert bool(beyond["foF2"].isnull().all()) and bool(beyond["time"].isnull().all())
        assert set(beyond["foF2_letters"].to_numpy().ravel()) <= {""}
        later = stacked.isel(sounding=slice(len(month.soundings), None))
        assert bool(later["foF2_record"].isnull().all())
        assert bool(later["sounding_time"].isnull().all())
    dataset.to_netcdf(tmp_path / "archive.nc")
    assert xr.load_dataset(tmp_path / "archive.nc").identical(dataset)


def test_an_archive_without_months_has_no_dataset():
    with pytest.raises(ValueError, match="no month"):
        saotables.months_dataset({})
