"""Station-months spread over a dask.distributed cluster of worker processes on this machine, as
the README shows it: each worker reads its months, the statistics come back as frames."""

from __future__ import annotations

import warnings

import pandas as pd
import pytest

import saotables
from conftest import generate

distributed = pytest.importorskip("dask.distributed")


def month_statistics(folder):
    month = saotables.read_month(folder)
    return month.statistics.assign(month=f"{month.year}-{month.month:02d}")


def test_months_on_a_local_cluster_equal_those_read_here(tmp_path):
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
