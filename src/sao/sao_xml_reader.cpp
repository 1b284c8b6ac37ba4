#include "sao/sao_xml_reader.hpp"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

#include "core/calendar.hpp"
#include "core/run_error.hpp"
#include "sao/field_values.hpp"
#include "sao/xml_library.hpp"

namespace saotables {

namespace {

// The most the parser may hold at once: its buffer (the longest tag with the block it came in),
// its stack of open elements and the names it has met. Real records need a small part of it.
constexpr long kParserMemory = long{4} << 20;

constexpr int kLastElement = 24;      // the distance element: characteristics 1..24 are set
constexpr float kFill = 9999.0F;      // SAO-4's "not given"
constexpr int kCharacteristics = 14;  // the tables' characteristics: group-4 elements 1..14
constexpr int kStampLength = 19;      // "AA", YYYY DDD MM DD HH MM SS
constexpr std::string_view kTooLarge =
    "it needs more than 4 MiB at once (a tag, a nesting or names too large)";

// ---------------------------------------------------------------------------------------------
// The parser's memory, counted. libxml2 takes its allocation functions once for the process, so
// they count what each thread holds of it; while a thread runs a parser, an allocation that
// would take it beyond kParserMemory fails, and the parser stops with an error of memory.

thread_local long held_by_parser = 0;
thread_local bool parser_limited = false;
thread_local bool allocation_refused = false;  // since the parser last started to run

long usable_size(void* block) {
  return block == nullptr ? 0 : static_cast<long>(malloc_usable_size(block));
}

void* counted_malloc(std::size_t size) {
  if (parser_limited && held_by_parser + static_cast<long>(size) > kParserMemory) {
    allocation_refused = true;
    return nullptr;
  }
  void* block = std::malloc(size);
  held_by_parser += usable_size(block);
  return block;
}

void counted_free(void* block) {
  held_by_parser -= usable_size(block);
  std::free(block);
}

void* counted_realloc(void* block, std::size_t size) {
  const long before = usable_size(block);
  if (parser_limited && held_by_parser - before + static_cast<long>(size) > kParserMemory) {
    allocation_refused = true;
    return nullptr;
  }
  void* moved = std::realloc(block, size);
  if (moved == nullptr) return nullptr;
  held_by_parser += usable_size(moved) - before;
  return moved;
}

char* counted_strdup(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(counted_malloc(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

// What libxml2 would print on standard error; its errors reach the reader as values instead.
void say_nothing(void* /*context*/, const char* /*format*/, ...) {}

// libxml2, set up once for the process with the counted allocation functions; F6533 naming
// the document where the system has no libxml2.
const XmlLibrary& set_up_library(std::string_view document) {
  const XmlLibrary* library = xml_library();
  if (library == nullptr) {
    RunError error = make_error(kErrorXmlNotRead, "READ", document, document);
    error.message += ": libxml2 (libxml2.so.2, of the package libxml2) is not installed";
    throw error;
  }
  static std::once_flag done;
  std::call_once(done, [library] {
    library->mem_setup(counted_free, counted_malloc, counted_realloc, counted_strdup);
    library->init_parser();
  });
  return *library;
}

// Bounds the parser's memory while it runs, and keeps what it would print to itself.
class ParserLimited {
 public:
  explicit ParserLimited(const XmlLibrary& library) : library_(library) {
    parser_limited = true;
    allocation_refused = false;
    library_.set_generic_error_func(nullptr, say_nothing);
  }
  ~ParserLimited() {
    library_.set_generic_error_func(nullptr, nullptr);  // libxml2's own again
    parser_limited = false;
  }
  ParserLimited(const ParserLimited&) = delete;
  ParserLimited& operator=(const ParserLimited&) = delete;

 private:
  const XmlLibrary& library_;
};

// ---------------------------------------------------------------------------------------------
// Attribute values.

bool is_xml_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_xml_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_xml_blank(text.back())) text.remove_suffix(1);
  return text;
}

// The value of a number attribute, read as a text REAL field without implied decimals; nothing
// when it is no number (empty, blanks inside, or what the field reader refuses).
std::optional<float> number_value(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (is_xml_blank(c)) return std::nullopt;
  }
  float value = 0.0F;
  if (real_field_value(text.data(), text.data() + text.size(), 0, value) != 0) return std::nullopt;
  return value;
}

// The characteristic (1..14) of a URSI element, by its ID or, without one, by its Name; 0 for
// one the tables do not use.
struct CharacteristicName {
  std::string_view id;
  std::string_view name;
};
constexpr std::array<CharacteristicName, kCharacteristics + 1> kCharacteristicNames{{
    {"", ""},
    {"00", "foF2"},
    {"10", "foF1"},
    {"03", "M(D)"},
    {"07", "MUF(D)"},
    {"42", "fmin"},
    {"30", "foEs"},
    {"80", "fminF"},
    {"81", "fminE"},
    {"20", "foE"},
    {"51", "fxI"},
    {"16", "h`F"},
    {"04", "h`F2"},
    {"24", "h`E"},
    {"34", "h`Es"},
}};

int characteristic_of_id(std::string_view id) {
  for (int k = 1; k <= kCharacteristics; ++k) {
    if (kCharacteristicNames[k].id == id) return k;
  }
  return 0;
}

// Names write the prime of the heights as a backtick or an apostrophe.
int characteristic_of_name(std::string_view name) {
  for (int k = 1; k <= kCharacteristics; ++k) {
    const std::string_view known = kCharacteristicNames[k].name;
    if (known.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < known.size() && same; ++i) {
      same = known[i] == name[i] || (known[i] == '`' && name[i] == '\'');
    }
    if (same) return k;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The time stamp.

struct Digits {
  std::string_view text;
  bool ok = true;
  // The number of the `count` digits at `at`; any other character spoils the stamp.
  int number(std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (i >= text.size() || text[i] < '0' || text[i] > '9') {
        ok = false;
        return 0;
      }
      value = value * 10 + (text[i] - '0');
    }
    return value;
  }
  bool is(std::size_t at, char c) {
    if (at >= text.size() || text[at] != c) ok = false;
    return ok;
  }
};

// Whether the text from `at` on is an optional fraction (a point and digits), then `suffix`.
bool fraction_then(std::string_view text, std::size_t at, std::string_view suffix) {
  if (at < text.size() && text[at] == '.') {
    const std::size_t digits_from = ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == digits_from) return false;
  }
  return text.substr(at) == suffix;
}

struct Stamp {
  int year, day_of_year, month, day, hour, minute, second;
};

// "YYYY-MM-DD -DDD HH:MM:SS[.s]" (the day of the year in one to three digits) or
// "YYYY-MM-DDTHH:MM:SS[.s]Z", the date a real one and the day of year (where given) the date's,
// by the calendar the month is filed by.
std::optional<Stamp> parse_stamp(std::string_view text) {
  text = trimmed(text);
  Digits d{text};
  Stamp stamp{};
  stamp.year = d.number(0, 4);
  d.is(4, '-');
  stamp.month = d.number(5, 2);
  d.is(7, '-');
  stamp.day = d.number(8, 2);
  std::size_t time_at = 0;
  int given_day_of_year = 0;
  const bool iso = text.size() > 10 && text[10] == 'T';
  if (iso) {
    time_at = 11;
  } else {
    d.is(10, ' ');
    d.is(11, '-');
    // Three digits as a rule; a writer that does not pad them gives one or two.
    std::size_t digits = 0;
    while (digits < 3 && 12 + digits < text.size() && text[12 + digits] >= '0' &&
           text[12 + digits] <= '9') {
      ++digits;
    }
    given_day_of_year = digits > 0 ? d.number(12, digits) : d.number(12, 1);
    d.is(12 + digits, ' ');
    time_at = 13 + digits;
  }
  stamp.hour = d.number(time_at, 2);
  d.is(time_at + 2, ':');
  stamp.minute = d.number(time_at + 3, 2);
  d.is(time_at + 5, ':');
  stamp.second = d.number(time_at + 6, 2);
  if (!d.ok || !fraction_then(text, time_at + 8, iso ? "Z" : "")) return std::nullopt;
  if (stamp.month < 1 || stamp.month > 12 || stamp.day < 1) return std::nullopt;
  stamp.day_of_year = day_of_year_of(static_cast<std::int16_t>(stamp.year),
                                     static_cast<std::int16_t>(stamp.month),
                                     static_cast<std::int16_t>(stamp.day));
  if (stamp.day_of_year == 0) return std::nullopt;
  if (!iso && given_day_of_year != stamp.day_of_year) return std::nullopt;
  return stamp;
}

// The stamp as the SAO-4 preface the month reads: "AA", then YYYY DDD MM DD HH MM SS.
void write_preface(SaoRecord& record, const Stamp& stamp) {
  char text[32];
  std::snprintf(text, sizeof text, "AA%04d%03d%02d%02d%02d%02d%02d", stamp.year % 10000,
                stamp.day_of_year % 1000, stamp.month % 100, stamp.day % 100, stamp.hour % 100,
                stamp.minute % 100, stamp.second % 100);
  std::memcpy(&record.preface[1], text, kStampLength);
  record.index[3] = kStampLength;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The reader.

struct SaoXmlReader::State {
  const XmlLibrary& library;
  xmlParserCtxtPtr parser = nullptr;
  std::string name;
  SaoRecord& record;
  RecordSink sink;

  int depth = 0;              // of the innermost open element; the root is 1
  bool list_root = false;     // the root is <SAORecordList>
  bool root_closed = false;   // the root element has ended
  int record_depth = 0;       // of the open <SAORecord>, 0 outside one
  bool in_characteristics = false;
  std::optional<float> latitude, longitude;  // of the open record
  std::optional<RunError> error;             // found by a handler; the parser stopped
  std::exception_ptr sink_failure;           // what the record sink threw; the parser stopped
  std::optional<RunError> parse_error;       // the parser's first fatal error
  // The first bytes of the document, held until there are enough to tell its encoding by, so
  // that the parser tells it the same way whatever the blocks.
  std::string first_bytes;

  State(std::string_view document, SaoRecord& target, RecordSink record_sink)
      : library(set_up_library(document)),
        name(document),
        record(target),
        sink(std::move(record_sink)) {}

  // Stops the parser, which lets go of its buffer at once: nothing it handed over may be used
  // after this.
  void fail(int number, std::string_view detail, std::string where) {
    if (error || sink_failure) return;
    error = make_error(number, "READ", name, where);
    error->message += ": ";
    error->message += detail;
    library.stop_parser(parser);
  }
};

namespace {

using State = SaoXmlReader::State;

std::string_view text_of(const xmlChar* text) {
  return text == nullptr ? std::string_view() : reinterpret_cast<const char*>(text);
}
std::string_view text_of(const xmlChar* first, const xmlChar* last) {
  return {reinterpret_cast<const char*>(first), static_cast<std::size_t>(last - first)};
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Up to 40 bytes of an attribute's value for a report, not cut inside a UTF-8 character.
std::string quoted(std::string_view value) {
  constexpr std::size_t kShown = 40;
  if (value.size() > kShown) {
    std::size_t cut = kShown;
    while (cut > 0 && is_continuation(value[cut])) --cut;
    return "\"" + std::string(value.substr(0, cut)) + "...\"";
  }
  return "\"" + std::string(value) + "\"";
}

// Where the start tag just read begins, and the place of `attribute`'s value in it (empty: the
// tag's own place). The parser has read the tag: it lies in its buffer before the current
// position, from the last "<" on (a value holds no "<"). Columns count characters from 1.
std::string tag_location(const State& s, std::string_view attribute = {}) {
  const xmlParserInputPtr input = s.parser->input;
  long line = input->line;
  long column = input->col;
  const char* base = reinterpret_cast<const char*>(input->base);
  const char* cur = reinterpret_cast<const char*>(input->cur);
  const char* tag = cur;
  while (tag > base && *(tag - 1) != '<') --tag;
  if (tag == base) return field_location(s.name, line, column);
  --tag;
  // Back from the current place to the tag's "<": its line, and its column where its line
  // start is in the buffer.
  long newlines = 0;
  for (const char* p = tag; p < cur; ++p) newlines += *p == '\n' ? 1 : 0;
  line -= newlines;
  if (newlines == 0) {
    for (const char* p = tag; p < cur; ++p) column -= is_continuation(*p) ? 0 : 1;
  } else {
    const char* line_start = tag;
    while (line_start > base && *(line_start - 1) != '\n') --line_start;
    column = 1;
    for (const char* p = line_start; p < tag; ++p) column += is_continuation(*p) ? 0 : 1;
  }
  if (attribute.empty()) return field_location(s.name, line, column);
  // Forward through the tag to the attribute's value, outside the quoted values.
  const std::string_view text(tag, static_cast<std::size_t>(cur - tag));
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (i > 0 && is_xml_blank(text[i - 1]) && text.substr(i, attribute.size()) == attribute) {
      std::size_t at = i + attribute.size();
      while (at < text.size() && is_xml_blank(text[at])) ++at;
      if (at < text.size() && text[at] == '=') {
        ++at;
        while (at < text.size() && is_xml_blank(text[at])) ++at;
        // The value starts after its quote.
        for (std::size_t j = i; j <= at && j < text.size(); ++j) {
          if (text[j] == '\n') {
            ++line;
            column = 1;
          } else if (!is_continuation(text[j])) {
            ++column;
          }
        }
        return field_location(s.name, line, column);
      }
    }
    if (c == '\n') {
      ++line;
      column = 1;
    } else if (!is_continuation(c)) {
      ++column;
    }
  }
  return field_location(s.name, line, column);
}

// The attributes of a start tag as libxml2 gives them: name, prefix, URI, value, value end.
struct Attribute {
  std::string_view name;
  std::string_view value;
};
template <typename Take>
void each_attribute(int count, const xmlChar** attributes, Take take) {
  for (int i = 0; i < count; ++i) {
    const xmlChar** a = attributes + 5 * i;
    take(Attribute{text_of(a[0]), text_of(a[3], a[4])});
  }
}

// A number attribute of the element being started; an error when it is no number.
std::optional<float> number_attribute(State& s, const Attribute& attribute) {
  const std::optional<float> value = number_value(attribute.value);
  if (!value) {
    s.fail(kErrorXmlNoNumber, std::string(attribute.name) + "=" + quoted(attribute.value),
           tag_location(s, attribute.name));
  }
  return value;
}

// A stated name of the record: its first kStatedNameLength bytes, not cut inside a UTF-8
// character.
void state_name(std::array<char, kStatedNameLength + 1>& to, std::string_view name) {
  std::size_t size = std::min(name.size(), static_cast<std::size_t>(kStatedNameLength));
  if (size < name.size()) {
    while (size > 0 && is_continuation(name[size])) --size;
  }
  if (size > 0) std::memcpy(to.data(), name.data(), size);  // an empty name may have no data
  to[size] = '\0';
}

void begin_record(State& s, int count, const xmlChar** attributes) {
  s.record_depth = s.depth;
  s.in_characteristics = false;
  s.latitude.reset();
  s.longitude.reset();
  SaoRecord& record = s.record;
  record.layout = SaoLayout::sao4;
  record.index[3] = 0;  // no usable stamp unless StartTimeUTC gives one
  record.index[4] = kLastElement;
  for (int element = 1; element <= kLastElement; ++element) record.characteristics[element] = kFill;
  record.index[41] = 0;
  record.index[55] = kCharacteristics;
  for (int k = 1; k <= kCharacteristics; ++k) record.descriptive_letters[k] = '/';

  std::string_view station_name, station_code, system;
  each_attribute(count, attributes, [&](const Attribute& a) {
    if (s.error) return;
    if (a.name == "StartTimeUTC") {
      if (const std::optional<Stamp> stamp = parse_stamp(a.value)) write_preface(record, *stamp);
    } else if (a.name == "GeoLatitude") {
      s.latitude = number_attribute(s, a);
    } else if (a.name == "GeoLongitude") {
      s.longitude = number_attribute(s, a);
    } else if (a.name == "StationName") {
      station_name = trimmed(a.value);
    } else if (a.name == "URSICode") {
      station_code = trimmed(a.value);
    } else if (a.name == "SourceType") {
      system = trimmed(a.value);
    }
  });
  // A stopped parser has let go of its buffer, and of the values in it.
  if (s.error) return;
  if (station_name.empty() || station_code.empty()) {
    state_name(record.stated_station, station_name.empty() ? station_code : station_name);
  } else {
    state_name(record.stated_station,
               std::string(station_name) + " (" + std::string(station_code) + ")");
  }
  state_name(record.stated_system, system);
}

void read_characteristic(State& s, int count, const xmlChar** attributes) {
  std::optional<Attribute> value;
  std::optional<std::string_view> id, name, letter, flag;
  each_attribute(count, attributes, [&](const Attribute& a) {
    if (a.name == "ID") {
      id = a.value;
    } else if (a.name == "Name") {
      name = a.value;
    } else if (a.name == "Val") {
      value = a;
    } else if (a.name == "DL") {
      letter = a.value;
    } else if (a.name == "Flag") {
      flag = a.value;
    }
  });
  const int k = id     ? characteristic_of_id(trimmed(*id))
                : name ? characteristic_of_name(trimmed(*name))
                       : 0;
  if (k == 0) return;
  float number = kFill;  // an element without a value gives none
  if (value) {
    const std::optional<float> read = number_attribute(s, *value);
    if (!read) return;
    number = *read;
  }
  s.record.characteristics[k] = number;
  char shown = '/';
  if (letter && letter->size() == 1) {
    shown = (*letter)[0];
  } else if (flag && (*flag == "edited" || *flag == "validated")) {
    shown = ' ';
  }
  s.record.descriptive_letters[k] = shown;
}

void start_element(void* data, const xmlChar* local_name, const xmlChar* /*prefix*/,
                   const xmlChar* /*uri*/, int /*namespaces*/, const xmlChar** /*namespace_list*/,
                   int count, int /*defaulted*/, const xmlChar** attributes) {
  State& s = *static_cast<State*>(data);
  if (s.error || s.sink_failure) return;
  const std::string_view name = text_of(local_name);
  ++s.depth;
  if (s.depth == 1) {
    if (name == "SAORecordList") {
      s.list_root = true;
    } else if (name == "SAORecord") {
      begin_record(s, count, attributes);
    } else {
      s.fail(kErrorXmlOtherRoot, "<" + std::string(name) + "> is not SAORecordList or SAORecord",
             tag_location(s));
    }
    return;
  }
  if (s.record_depth == 0) {
    if (s.list_root && s.depth == 2 && name == "SAORecord") begin_record(s, count, attributes);
    return;
  }
  if (s.depth == s.record_depth + 1) {
    s.in_characteristics = name == "CharacteristicList";
  } else if (s.in_characteristics && s.depth == s.record_depth + 2 && name == "URSI") {
    read_characteristic(s, count, attributes);
  }
}

void end_element(void* data, const xmlChar* /*local_name*/, const xmlChar* /*prefix*/,
                 const xmlChar* /*uri*/) {
  State& s = *static_cast<State*>(data);
  if (s.error || s.sink_failure) return;
  if (s.record_depth != 0) {
    if (s.depth == s.record_depth) {
      s.record_depth = 0;
      if (s.latitude) s.record.constants[3] = *s.latitude;
      if (s.longitude) s.record.constants[4] = *s.longitude;
      // What the sink throws waits for the parser to return: it cannot pass through it.
      try {
        s.sink(s.record);
      } catch (...) {
        s.sink_failure = std::current_exception();
        s.library.stop_parser(s.parser);
      }
      // The names are the record's own: what follows (a record of SAO text) states none.
      s.record.stated_station[0] = '\0';
      s.record.stated_system[0] = '\0';
    } else if (s.depth == s.record_depth + 1) {
      s.in_characteristics = false;
    }
  }
  if (--s.depth == 0) s.root_closed = true;
}

void entity_declaration(void* data, const xmlChar* /*name*/, int /*type*/,
                        const xmlChar* /*public_id*/, const xmlChar* /*system_id*/,
                        xmlChar* /*content*/) {
  State& s = *static_cast<State*>(data);
  s.fail(kErrorXmlNotRead, "it declares an entity (entities are never expanded)",
         field_location(s.name, s.parser->input->line, s.parser->input->col));
}

// No entity but the five predefined ones (which the parser knows itself) is known.
xmlEntityPtr no_entity(void* /*data*/, const xmlChar* /*name*/) { return nullptr; }

void parser_error(void* data, xmlErrorPtr error) {
  State& s = *static_cast<State*>(data);
  if (error == nullptr || error->level != XML_ERR_FATAL || s.parse_error) return;
  if (error->code == XML_ERR_USER_STOP) return;
  std::string message = error->message == nullptr ? "" : error->message;
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  const int number = error->code == XML_ERR_NO_MEMORY ? kErrorXmlNotRead : kErrorXmlNotWellFormed;
  s.parse_error = make_error(number, "READ", s.name,
                             field_location(s.name, error->line, error->int2 > 0 ? error->int2 : 1));
  s.parse_error->message += ": " + (number == kErrorXmlNotRead ? std::string(kTooLarge) : message);
}

// Before anything else: a fault of the sink, then a handler's error, then the parser's.
void throw_failure(State& s) {
  if (s.sink_failure) std::rethrow_exception(std::exchange(s.sink_failure, nullptr));
  if (s.error) throw *s.error;
  if (s.parse_error) throw *s.parse_error;
}

// Hands the bytes to the parser, which hands over the records they complete. At the end
// (`last`), a document that only stops early, before its root has ended, is no error: the
// parser's complaints about the end are what it makes of the cut.
void parse(State& s, std::span<const char> bytes, bool last) {
  // The parser copies what it is given into a buffer of its own: in small pieces, that buffer
  // stays small.
  constexpr std::size_t kMostAtOnce = std::size_t{16} << 10;
  do {
    const std::size_t now = std::min(bytes.size(), kMostAtOnce);
    const bool end = last && now == bytes.size();
    int failed;
    {
      const ParserLimited limited(s.library);
      failed = s.library.parse_chunk(s.parser, bytes.data(), static_cast<int>(now), end ? 1 : 0);
    }
    if (s.sink_failure || s.error) throw_failure(s);
    if (failed != 0 || s.parse_error) {
      if (end && !s.root_closed && s.parse_error && s.parse_error->number == kErrorXmlNotWellFormed) {
        return;
      }
      if (!s.parse_error) {  // a failure told only by the parser's state, such as of memory
        // (the bytes are refused before they are parsed: for memory, or as bytes that are not
        // of the document's encoding)
        const bool memory = allocation_refused || failed == XML_ERR_NO_MEMORY;
        s.parse_error = make_error(memory ? kErrorXmlNotRead : kErrorXmlNotWellFormed, "READ", s.name,
                                   field_location(s.name, s.parser->input->line,
                                                  std::max(s.parser->input->col, 1)));
        s.parse_error->message +=
            memory ? ": " + std::string(kTooLarge) : std::string(": bytes not of its encoding");
      }
      throw_failure(s);
    }
    bytes = bytes.subspan(now);
  } while (!bytes.empty());
}

xmlSAXHandler make_handler() {
  xmlSAXHandler handler{};
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = start_element;
  handler.endElementNs = end_element;
  handler.entityDecl = entity_declaration;
  handler.getEntity = no_entity;
  handler.getParameterEntity = no_entity;
  handler.serror = parser_error;
  return handler;
}

// A parser that reads nothing from elsewhere: no DTD loaded, no network, no entity substituted.
xmlParserCtxtPtr make_parser(State& s) {
  static xmlSAXHandler handler = make_handler();
  const ParserLimited limited(s.library);
  xmlParserCtxtPtr parser = s.library.create_push_parser(&handler, &s, nullptr, 0, nullptr);
  if (parser == nullptr) throw std::bad_alloc();
  s.library.use_options(parser, XML_PARSE_NONET | XML_PARSE_NOCDATA);
  return parser;
}

// The parser, and the document it may have made for declarations it met.
void free_parser(const XmlLibrary& library, xmlParserCtxtPtr parser) {
  if (parser == nullptr) return;
  if (parser->myDoc != nullptr) library.free_doc(parser->myDoc);
  library.free_parser(parser);
}

void start_document(State& s) {
  s.depth = 0;
  s.list_root = false;
  s.root_closed = false;
  s.record_depth = 0;
  s.in_characteristics = false;
  s.error.reset();
  s.sink_failure = nullptr;
  s.parse_error.reset();
  s.first_bytes.clear();
}

constexpr std::size_t kEncodingBytes = 4;

}  // namespace

SaoXmlReader::SaoXmlReader(std::string_view name, SaoRecord& record, RecordSink sink)
    : state_(std::make_unique<State>(name, record, std::move(sink))) {
  state_->parser = make_parser(*state_);
}

SaoXmlReader::~SaoXmlReader() { free_parser(state_->library, state_->parser); }

void SaoXmlReader::read(std::span<const char> bytes) {
  State& s = *state_;
  if (s.first_bytes.size() < kEncodingBytes) {
    const std::size_t taken = std::min(bytes.size(), kEncodingBytes - s.first_bytes.size());
    s.first_bytes.append(bytes.data(), taken);
    bytes = bytes.subspan(taken);
    if (s.first_bytes.size() < kEncodingBytes) return;
    parse(s, s.first_bytes, false);
  }
  if (!bytes.empty()) parse(s, bytes, false);
}

void SaoXmlReader::finish() {
  State& s = *state_;
  if (s.first_bytes.size() < kEncodingBytes) {
    parse(s, s.first_bytes, true);
    s.first_bytes.assign(kEncodingBytes, ' ');
    return;
  }
  parse(s, {}, true);
}

void SaoXmlReader::restart(std::string_view name) {
  State& s = *state_;
  free_parser(s.library, s.parser);
  s.parser = nullptr;
  s.name = name;
  start_document(s);
  s.parser = make_parser(s);
}

std::optional<bool> starts_as_xml(std::span<const char> start) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::string_view text(start.data(), start.size());
  if (text.starts_with(kByteOrderMark)) {
    text.remove_prefix(kByteOrderMark.size());
  } else if (kByteOrderMark.starts_with(text)) {
    return std::nullopt;  // the mark, or a part of it, so far
  }
  while (!text.empty() && is_xml_blank(text.front())) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  return text.front() == '<';
}

void read_xml_document(InputSource& source, SaoRecord& record,
                       const SaoXmlReader::RecordSink& take) {
  SaoXmlReader reader(source.name(), record, take);
  for (std::string_view bytes = take_bytes(source); !bytes.empty(); bytes = take_bytes(source)) {
    reader.read(bytes);
  }
  reader.finish();
}

}  // namespace saotables
