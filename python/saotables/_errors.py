"""The errors the package raises: the program's run-time error reports as Python exceptions."""

from __future__ import annotations

import errno as _errno
import os
import re

# The system's failures by report number: the errno each stands for.
_SYSTEM_ERRNOS = {
    6409: _errno.ENAMETOOLONG,  # file name illegal
    6413: _errno.EBUSY,  # file already open
    6414: _errno.EACCES,  # access not allowed
    6415: _errno.EISDIR,  # file is a directory
    6416: _errno.ENOENT,  # file not found
    6418: _errno.EMFILE,  # too many open files
    6420: _errno.EIO,  # file system error
    6421: _errno.EROFS,  # file read-only or locked against writing
    6422: _errno.ENOSPC,  # no space left on device
    6423: _errno.EIO,  # write error
    6500: _errno.EIO,  # file not open for reading or file locked
}

_PLACE = re.compile(r" line (\d+)(?: column (\d+))?")


class DataError(ValueError):
    """Bad data in the input: the program's READ error report.

    Attributes: ``number`` (the report's number, 6101 for F6101), ``operation`` ("READ"),
    ``file`` (the file as the report names it), ``line`` and ``column`` (from 1; None where the
    report gives none), ``message`` (the text after "- ") and ``report`` (the report's text as
    the program writes it to standard error, CR LF line ends).
    """

    number: int
    operation: str
    file: str
    line: int | None
    column: int | None
    message: str
    report: str


DataError.__module__ = "saotables"

def _place(file: str, location: str) -> tuple[int | None, int | None]:
    if location.startswith(file):
        found = _PLACE.fullmatch(location, len(file))
        if found:
            column = found.group(2)
            return int(found.group(1)), int(column) if column else None
    return None, None


def _is_system_failure(number: int, operation: str) -> bool:
    return operation in ("OPEN", "WRITE") or number == 6500


def raised_error(number: int, operation: str, file_bytes: bytes, location_bytes: bytes,
                 message_bytes: bytes, report: bytes) -> Exception:
    """The exception for a run-time error: OSError (with its errno) for a failure of the
    system, DataError for bad data. The file, its place and the message come as bytes, since a
    file's name need not be UTF-8: they are decoded as the file system's names are."""
    file, location, message = map(os.fsdecode, (file_bytes, location_bytes, message_bytes))
    text = report.decode("utf-8", "replace")
    summary = text.strip().replace("\r\n", " ")
    line, column = _place(file, location)
    if _is_system_failure(number, operation):
        error: Exception = OSError(_SYSTEM_ERRNOS.get(number, _errno.EIO), summary, file)
    else:
        error = DataError(summary)
    error.number = number  # type: ignore[attr-defined]
    error.operation = operation  # type: ignore[attr-defined]
    error.file = file  # type: ignore[attr-defined]
    error.line = line  # type: ignore[attr-defined]
    error.column = column  # type: ignore[attr-defined]
    error.message = message  # type: ignore[attr-defined]
    error.report = text  # type: ignore[attr-defined]
    return error
