"""Every shell and Python example of the README, taken from the README as it stands, run on
small data in a folder laid out as the examples expect: the bundled example month (as
`month.sao` and under `examples/`), a station's tree `TR169/2020/DDD/` of a year of hourly
soundings, one file each, and an archive of month folders `archive/YYYY-MM/`. The program is
`saotables` on the PATH and `build/saotables`; the Python examples run as scripts with the
installed package. A block fails the test when it ends with a status other than 0 or reports a
run-time error."""

from __future__ import annotations

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import EXAMPLE_MONTH, SOURCE, generate, generator, program

BLOCK = re.compile(r"^```(sh|python)\n(.*?)^```$", re.M | re.S)

# Blocks that build or install the project itself are not run here: these tests run on that
# very build, after the package was installed as the README shows it.
NOT_RUN = {
    "make": "builds the project: the build these tests run on",
    "cmake": "builds and installs the project (tests/e2e/build_setup_test.cpp configures "
             "the install recipe)",
    "/usr/bin/python3": "installs the package, as tests/python/run-tests.sh does before "
                        "these tests",
}

# What a batch scheduler gives each task of a job array: task 111 of one from January 2011
# is April 2020.
SCHEDULER = {"SLURM_ARRAY_TASK_ID": "111", "SLURM_ARRAY_JOB_ID": "1"}


def readme_examples() -> list:
    text = (SOURCE / "README.md").read_text(encoding="utf-8")
    examples = []
    for found in BLOCK.finditer(text):
        line = text.count("\n", 0, found.start()) + 1
        kind, code = found.group(1), found.group(2)
        first = code.split(None, 1)[0]
        marks = [pytest.mark.skip(reason=NOT_RUN[first])] if first in NOT_RUN else []
        examples.append(pytest.param(kind, code, id=f"README line {line}", marks=marks))
    return examples


@pytest.fixture(scope="module")
def layout(tmp_path_factory) -> Path:
    """The examples' data, made once; each example gets a copy of it."""
    data = tmp_path_factory.mktemp("readme-data")
    shutil.copyfile(EXAMPLE_MONTH, data / "month.sao")
    year = tmp_path_factory.mktemp("year")
    for month in range(1, 13):
        generate(year / "soundings", "--year", 2020, "--month", month, "--cadence", 60,
                 "--seed", month, "--folder")
    # GN000_YYYYDDDHHMMSS.SAO: a folder per day of the year, as stations file them.
    for sounding in sorted((year / "soundings").iterdir()):
        day = data / "TR169" / "2020" / sounding.name[10:13]
        day.mkdir(parents=True, exist_ok=True)
        sounding.rename(day / sounding.name)
    for month, name in ((3, "2005-03"), (4, "2005-04"), (5, "2005-05")):
        generate(data / "archive" / name, "--year", 2005, "--month", month, "--cadence", 60,
                 "--folder")
    return data


def example_folder(layout: Path, work: Path) -> Path:
    """A fresh copy of the data (inputs linked, never written), the program and the project's
    examples where the examples look for them, and a home whose GNU parallel runs its tasks on
    this machine (the sshlogin ':')."""
    shutil.copytree(layout, work, copy_function=os.link)
    (work / "examples").symlink_to(SOURCE / "examples")
    (work / "build").mkdir()
    (work / "build" / "saotables").symlink_to(program())
    (work / "build" / "sao_generator").symlink_to(generator())
    (work / "bin").mkdir()
    (work / "bin" / "saotables").symlink_to(program())
    parallel_home = work / "home" / ".parallel"
    parallel_home.mkdir(parents=True)
    (parallel_home / "sshloginfile").write_text(":\n")
    (parallel_home / "will-cite").write_text("")
    return work


@pytest.mark.parametrize("kind,code", readme_examples())
def test_the_readmes_example_runs_as_written(kind, code, layout, tmp_path):
    if "parallel " in code and shutil.which("parallel") is None:
        pytest.skip("GNU parallel is not installed (tools/ensure-packages.sh installs it)")
    work = example_folder(layout, tmp_path / "work")
    environment = {**os.environ, **SCHEDULER, "HOME": str(work / "home"),
                   "PATH": f"{work / 'bin'}:{os.environ['PATH']}"}
    if kind == "python":
        script = work / "example.py"
        command = [sys.executable, str(script)]
    else:
        script = work / "example.sh"
        command = ["sh", str(script)] if code.startswith("#!/bin/sh") else \
            ["bash", "-e", "-o", "pipefail", str(script)]
    script.write_text(code, encoding="utf-8")
    try:
        run = subprocess.run(command, cwd=work, env=environment, stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=240)
    except subprocess.TimeoutExpired:
        pytest.fail(f"the example did not end within 240 s:\n{code}")
    assert run.returncode == 0, f"{code}\nstatus {run.returncode}:\n{run.stderr}"
    assert "run-time error" not in run.stderr, f"{code}\n{run.stderr}"


def test_every_example_of_the_readme_is_found():
    # A block's language word is what makes it run here: an unmarked block would be left out.
    text = (SOURCE / "README.md").read_text(encoding="utf-8")
    unmarked = [block for block in re.findall(r"^```\n(.*?)^```$", text, re.M | re.S)
                if re.match(r"(saotables -|build/saotables|printf |for |#!)", block)]
    assert unmarked == []
    found = [example.values[1] for example in readme_examples()]
    assert any("--export month month.sao" in code for code in found)
    assert any("client.map(" in code for code in found)


def test_the_readme_names_every_package_the_set_up_installs():
    script = (SOURCE / "tools" / "ensure-packages.sh").read_text(encoding="utf-8")
    packages = set(re.findall(r"missing\+=\(([\w.+-]+)\)", script))
    packages |= set(re.findall(r"\w+:(python3-[\w-]+)", script))
    assert {"cmake", "libcli11-dev", "chromium", "python3-pandas", "clang-14"} <= packages
    documents = "".join((SOURCE / name).read_text(encoding="utf-8")
                        for name in ("README.md", "doc/development.md"))
    missing = sorted(p for p in packages if not re.search(rf"(?<![\w-]){re.escape(p)}(?![\w-])",
                                                           documents))
    assert missing == []
