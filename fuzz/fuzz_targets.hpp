// The fuzz targets: each takes one input of bytes and runs a part of the program on it, and
// returns 0. A failure the program reports (a RunError) is a correct end; a crash, a sanitizer
// report, an exception of another kind or a broken agreement (abort) is a finding. The same
// functions are libFuzzer's entry points (fuzz_entry.cpp) and feed the kept findings to the
// ordinary tests (tests/fuzz/).
#pragma once

#include <cstddef>
#include <cstdint>

namespace saotables::fuzz {

// One fixed-column read step per call of one edit kind and width (I, F, E, Z, A), chosen by
// the first bytes, over the rest as lines; and the same lines as console answers.
int field_input(const std::uint8_t* data, std::size_t size);

// The record reader on raw bytes, record after record, from memory or through a file source
// with the smallest buffer.
int record_reader(const std::uint8_t* data, std::size_t size);

// A whole run in-process: answers and input from the one input (answers, a NUL byte, the SAO
// bytes; without a NUL byte all of it is the input and the answers are fixed), the pages to
// NUL or to a scratch file.
int whole_run(const std::uint8_t* data, std::size_t size);

// The quick field check against the field reader: whatever the check accepts, the reader must
// accept, with the same value.
int field_check(const std::uint8_t* data, std::size_t size);

// The options' command line: arguments separated by NUL bytes.
int command_line(const std::uint8_t* data, std::size_t size);

// gzip input as the input source reads it: the bytes as a file (gzip or not), or, after a
// first byte 'P', the rest compressed here so that valid streams of any text are read too.
int gzip_input(const std::uint8_t* data, std::size_t size);

// The exports of a month in memory: the station's name, a NUL byte, the system's name, a NUL
// byte, the SAO bytes. month.json must parse back.
int export_texts(const std::uint8_t* data, std::size_t size);

// A read step of one numeric descriptor (I, F, E, Z) on one line against the field reader
// taken field by field: the same values, the same first error at the same column.
int field_runs(const std::uint8_t* data, std::size_t size);

// A file read in chunks on worker threads against the same file read record by record: the
// same month store, record, console and error. Two bytes of chunk settings, then the file.
int chunked_reading(const std::uint8_t* data, std::size_t size);

// The SAO-XML reader on the bytes after the first, when they begin as SAO-XML, fed whole and in
// blocks of 1 to 64 bytes (the first byte): the same records, the same error.
int xml_reader(const std::uint8_t* data, std::size_t size);

}  // namespace saotables::fuzz
