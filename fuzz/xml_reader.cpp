// Fuzz target: the SAO-XML reader on the bytes that the program reads as SAO-XML (a "<" first),
// fed whole and in blocks of the size the first byte gives; both must hand over the same
// records and end in the same error. And every text between two quotes that the quick reading of
// numbers takes must read the same through the field reader.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/run_error.hpp"
#include "fuzz_targets.hpp"
#include "sao/sao_record.hpp"
#include "sao/field_values.hpp"
#include "sao/sao_xml_reader.hpp"
#include "sao/xml_number.hpp"

namespace saotables::fuzz {

namespace {

// What a reading gave: the records' stamps, values and letters in order, and the error.
struct Outcome {
  std::string records;
  std::optional<RunError> error;
};

Outcome read_in_blocks(std::string_view bytes, std::size_t block) {
  Outcome outcome;
  auto record = std::make_unique<SaoRecord>();
  SaoXmlReader reader("FUZZ.XML", *record, [&](const SaoRecord& r) {
    outcome.records.append(&r.preface[1], 19);
    outcome.records.append(reinterpret_cast<const char*>(&r.characteristics[1]),
                           24 * sizeof(float));
    outcome.records.append(&r.descriptive_letters[1], 14);
    outcome.records.append(reinterpret_cast<const char*>(&r.constants[3]), 2 * sizeof(float));
    outcome.records += static_cast<char>(r.index[3]);
    outcome.records += std::string(r.stated_station.data()) + '\0' + r.stated_system.data();
  });
  try {
    for (std::size_t at = 0; at < bytes.size(); at += block) {
      reader.read(bytes.substr(at, block));
    }
    reader.finish();
  } catch (const RunError& error) {
    outcome.error = error;
  }
  return outcome;
}

// The same error. Where the document is not well-formed, the parser may name the fault a little
// differently (and a few columns apart) as the bytes break between blocks elsewhere; and damage
// in a last tag the parser has not yet closed may be found before the end, or only at the end,
// where it reads as the cut of a document cut off.
bool same_error(const std::optional<RunError>& a, const std::optional<RunError>& b) {
  if (!a || !b) return (!a && !b) || (a ? a->number : b->number) == kErrorXmlNotWellFormed;
  if (a->number != b->number) return false;
  return a->number == kErrorXmlNotWellFormed ||
         (a->location == b->location && a->message == b->message);
}

// The quick reading of numbers against the field reader, on each text between two quotes.
void check_plain_decimals(std::string_view bytes) {
  for (std::size_t open = bytes.find('"'); open != std::string_view::npos;) {
    const std::size_t close = bytes.find('"', open + 1);
    if (close == std::string_view::npos) return;
    const std::string_view text = bytes.substr(open + 1, close - open - 1);
    float quick = 0;
    float read = 0;
    if (plain_decimal(text, quick) &&
        (real_field_value(text.data(), text.data() + text.size(), 0, read) != 0 ||
         std::bit_cast<std::uint32_t>(quick) != std::bit_cast<std::uint32_t>(read))) {
      std::abort();
    }
    open = close;
  }
}

}  // namespace

int xml_reader(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t block = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  check_plain_decimals(bytes);
  if (starts_as_xml(bytes) != true) return 0;  // read as SAO text
  const Outcome whole = read_in_blocks(bytes, bytes.size() + 1);
  const Outcome blocks = read_in_blocks(bytes, block);
  if (!same_error(whole.error, blocks.error) || whole.records != blocks.records) std::abort();
  return 0;
}

}  // namespace saotables::fuzz
