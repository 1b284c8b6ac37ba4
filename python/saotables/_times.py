"""The times of a month's frames: datetime64[ns], as pandas keeps them."""

from __future__ import annotations

import numpy as np
import pandas as pd

# The whole years that datetime64[ns] holds (from 1677-09-21 to 2262-04-11).
FIRST_YEAR, LAST_YEAR = 1678, 2261


def month_start(year: int, month: int) -> np.datetime64:
    """The first instant of the month; OutOfBoundsDatetime for a month of a year that
    datetime64[ns] does not hold, whose times would silently wrap round."""
    if not FIRST_YEAR <= year <= LAST_YEAR:
        raise pd.errors.OutOfBoundsDatetime(
            f"saotables: the times of {year:04d}-{month:02d} are beyond datetime64[ns], which "
            f"holds the years {FIRST_YEAR} to {LAST_YEAR}; the month's statistics and pages "
            "hold no times")
    return np.datetime64(f"{year:04d}-{month:02d}-01", "ns")
