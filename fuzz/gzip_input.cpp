// Fuzz target 5, second half: gzip input as the input source reads it, line by line, and the
// records in it; the records also as a run reads a small file whose size it knows (its first
// block tells SAO-XML from SAO text). And the same bytes inflated the three ways that must
// agree (gzip_inflatings.hpp), in pieces of a few bytes.
#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/run_error.hpp"
#include "fuzz_targets.hpp"
#include "gzip_inflatings.hpp"
#include "input/gzip_stream.hpp"
#include "input/input_source.hpp"
#include "reading/record_loop.hpp"
#include "sao/sao_reader.hpp"
#include "sao/sao_record.hpp"
#include "scratch_files.hpp"

namespace saotables::fuzz {

namespace {

// The bytes as one gzip member, as gzip would write them.
std::string gzip_compressed(std::string_view bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return {};
  }
  std::string packed(deflateBound(&stream, bytes.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

// The three inflatings of gzip bytes agree, or the target aborts.
void compare_inflatings(std::string_view bytes, std::size_t piece) {
  if (!has_gzip_magic(bytes.data(), bytes.size())) return;
  const Inflated inside = inflate_in_turn(bytes, piece, GzipCheck::inside);
  if (inflate_in_turn(bytes, piece, GzipCheck::outside) != inside) std::abort();
  const std::optional<Inflated> ahead = inflate_ahead(bytes, piece);
  if (ahead && *ahead != inside) std::abort();
}

// The records of the file as a run reads a file of known size: SAO-XML or not, told from the
// first block read, then record after record.
void read_as_a_run(const MemoryFile& file, std::size_t size) {
  InputSource source = make_file_source(-1, "FUZZ.GZ", SourceKind::data, kSmallestInputBuffer);
  ::lseek(file.fd, 0, SEEK_SET);
  restart_file_source(source, file.fd, "FUZZ.GZ", static_cast<long long>(size));
  auto record = std::make_unique<SaoRecord>();
  const RecordCallback take = [](const SaoRecord&) {};
  try {
    if (!read_xml_file(source, *record, take)) read_file_records(source, *record, nullptr, take);
  } catch (const RunError&) {
    // damaged or cut-off data, a record the reader refuses: reported
  }
}

}  // namespace

int gzip_input(const std::uint8_t* data, std::size_t size) {
  std::string bytes(as_text(data, size));
  if (!bytes.empty() && bytes[0] == 'P') bytes = gzip_compressed(bytes.substr(1));
  const MemoryFile file(bytes);
  const bool records = size % 2 == 0;  // lines only, or records
  InputSource source = make_file_source(file.fd, "FUZZ.GZ", SourceKind::data, kSmallestInputBuffer);
  auto record = std::make_unique<SaoRecord>();
  try {
    if (records) {
      for (std::size_t count = 0; count <= size * 1032 + 1; ++count) {
        if (read_sao_record(source, *record) == ReadResult::end_of_file) break;
      }
    } else {
      InputLine line;
      while (begin_line(source, line)) finish_line(source, line);
    }
  } catch (const RunError&) {
    // damaged or cut-off data, reported
  }
  if (records) read_as_a_run(file, bytes.size());
  compare_inflatings(bytes, 1 + size % 61);
  return 0;
}

}  // namespace saotables::fuzz
