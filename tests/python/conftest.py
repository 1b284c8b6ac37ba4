"""What the package's tests share: the project's files, the built program and generator, and
the real SAO files beside the project (tests that need them skip, saying so, without them)."""

from __future__ import annotations

import os
import subprocess
from pathlib import Path

import pandas as pd
import pytest

SOURCE = Path(os.environ.get("SAOTABLES_SOURCE_DIR", Path(__file__).resolve().parents[2]))
FIXTURES = SOURCE / "tests" / "e2e" / "fixtures"
EXAMPLE_MONTH = SOURCE / "examples" / "example-month.sao"
REAL_DATA = SOURCE / ".." / "shared" / "realdata"
EXAMPLE_NAMES = {"station": "Example Station (synthetic)", "system": "Generated soundings"}


def program() -> str:
    return os.environ["SAOTABLES_BINARY"]


def generator() -> str:
    return os.environ["SAOTABLES_GENERATOR"]


def real_file(name: str) -> Path:
    path = REAL_DATA / name
    if not path.is_file():
        pytest.skip(f"the real SAO files are not beside the project ({REAL_DATA})")
    return path


def run_program(*arguments: object, check: bool = True) -> subprocess.CompletedProcess:
    """The program with options; standard output and error as bytes."""
    return subprocess.run([program(), *map(str, arguments)], stdin=subprocess.DEVNULL,
                          capture_output=True, check=check)


def generate(target: Path, *arguments: object) -> Path:
    """sao_generator's records: one file (-o target), or one per record with --folder."""
    places = ["--folder", target] if "--folder" in arguments else ["-o", target]
    arguments = tuple(a for a in arguments if a != "--folder")
    subprocess.run([generator(), *map(str, arguments), *map(str, places)], check=True)
    return target


def read_hourly_csv(path: Path) -> pd.DataFrame:
    """hourly.csv as pandas reads it (values as floats, letters as text), with the day and hour
    as one UTC time."""
    header = pd.read_csv(path, nrows=0).columns
    dtypes = {c: object if c.endswith("_letters") else float for c in header[2:]}
    frame = pd.read_csv(path, dtype=dtypes)
    time = pd.to_datetime(frame.pop("date"), utc=True) + pd.to_timedelta(frame.pop("hour"), "h")
    frame.insert(0, "time", time)
    return frame


def read_statistics_csv(path: Path) -> pd.DataFrame:
    """statistics.csv as pandas reads it; the unit of M3000F2 is an empty text, not missing."""
    statistics = ["median", "upper_quartile", "lower_quartile", "quartile_range", "upper_decile",
                  "lower_decile"]
    return pd.read_csv(path, keep_default_na=False, na_values={c: [""] for c in statistics},
                       dtype={c: float for c in statistics})
