"""The census example sharded over processes and over a Dask cluster gives the single-process
result."""

import importlib.util
import sys
from pathlib import Path

import pytest

EXAMPLE = Path(__file__).resolve().parents[1] / "examples" / "census.py"


@pytest.fixture(scope="module")
def census():
    found = importlib.util.spec_from_file_location("census", EXAMPLE)
    module = importlib.util.module_from_spec(found)
    sys.modules["census"] = module  # the workers unpickle the shard function by this name
    found.loader.exec_module(module)
    yield module
    del sys.modules["census"]


def test_single_process_census_of_the_elementary_rules(census):
    assert census.census_single() == {0: 226, 1: 16, 2: 8, 3: 6}


def test_process_pool_gives_the_single_process_result(census):
    # Width 4 over 3 states would be long; 512 rules of width 4, 2 states are a fair shard mix.
    assert census.census_processes(4, 2, 512) == census.census_single(4, 2, 512)


@pytest.mark.filterwarnings("ignore::DeprecationWarning")  # tornado on Debian 12
def test_dask_cluster_gives_the_single_process_result(census, monkeypatch):
    pytest.importorskip("dask.distributed")
    # Dask starts fresh worker interpreters (with this one's sys.path): they import the
    # example by its name.
    monkeypatch.syspath_prepend(str(EXAMPLE.parent))
    assert census.census_dask() == census.census_single()
