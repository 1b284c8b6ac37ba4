#include "sao/sao_xml_reader.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "core/run_error.hpp"
#include "sao/xml_library.hpp"
#include "sao/xml_number.hpp"
#include "sao/xml_parser_memory.hpp"
#include "sao/xml_record_mapping.hpp"
#include "sao/xml_tag_location.hpp"
#include "sao/xml_text.hpp"

namespace saotables {

namespace {

constexpr float kFill = 9999.0F;  // SAO-4's "not given"
constexpr std::string_view kTooLarge =
    "it needs more than 4 MiB at once (a tag, a nesting or names too large)";
// The widest start tag read. Real ones are under 1 KiB; the parser's work on a tag grows with the
// square of its attributes, so a wide one is refused before it is read, at its line.
constexpr long kLongestTag = long{64} << 10;
constexpr int kMostAttributes = 256;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kLongTag =
    "a start tag is longer than 64 KiB (real ones are under 1 KiB)";
constexpr std::string_view kWideTag =
    "a start tag has more than 256 attributes (real ones have a few)";

// The names the reader looks for, as the parser's own table of names holds them: the parser hands
// over each element and attribute name from that table, so a name is known by its address.
struct KnownNames {
  const xmlChar* record_list = nullptr;      // SAORecordList
  const xmlChar* record = nullptr;           // SAORecord
  const xmlChar* characteristics = nullptr;  // CharacteristicList
  const xmlChar* ursi = nullptr;             // URSI
  std::array<const xmlChar*, kXmlNames.size()> attributes{};  // by XmlName
  // The names of the attributes of the last <URSI> tags by their place in the tag, with their
  // kinds: one program writes its tags' attributes in one order, so the name at a place is mostly
  // the one there before.
  static constexpr int kPlacesSeen = 8;
  std::array<const xmlChar*, kPlacesSeen> ursi_seen{};
  std::array<XmlName, kPlacesSeen> ursi_seen_kinds{};

  // The kind of an attribute name among the names from `first` to `end`.
  XmlName kind_of(const xmlChar* name, XmlName first, XmlName end) const {
    for (auto k = static_cast<std::size_t>(first); k < static_cast<std::size_t>(end); ++k) {
      if (attributes[k] == name) return static_cast<XmlName>(k);
    }
    return XmlName::other;
  }
  // The kind of the name of an <URSI> tag's attribute at `place`.
  XmlName ursi_kind_of(const xmlChar* name, int place) {
    if (place >= kPlacesSeen) return kind_of(name, kFirstUrsiName, XmlName::other);
    const auto at = static_cast<std::size_t>(place);
    if (ursi_seen[at] != name) {
      ursi_seen[at] = name;
      ursi_seen_kinds[at] = kind_of(name, kFirstUrsiName, XmlName::other);
    }
    return ursi_seen_kinds[at];
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The reader.

struct SaoXmlReader::State {
  const XmlLibrary& library;
  xmlParserCtxtPtr parser = nullptr;
  std::string name;
  SaoRecord& record;
  RecordSink sink;

  int depth = 0;             // of the innermost open element; the root is 1
  bool list_root = false;    // the root is <SAORecordList>
  bool root_closed = false;  // the root element has ended
  long cut_line = 0;         // the document ended before its root closed, at this line
  int record_depth = 0;      // of the open <SAORecord>, 0 outside one
  bool in_characteristics = false;
  std::optional<float> latitude, longitude;  // of the open record
  std::optional<RunError> error;             // found by a handler; the parser stopped
  std::exception_ptr sink_failure;           // what the record sink threw; the parser stopped
  std::optional<RunError> parse_error;       // the parser's first fatal error
  // The first bytes of the document, held until there are enough to tell its encoding by, so that
  // the parser tells it the same way whatever the blocks.
  std::string first_bytes;
  long parser_held = 0;  // of libxml2's memory, by this parser
  HandedText handed;     // the lines and characters handed to the parser
  KnownNames known;      // in the parser's table of names

  State(std::string_view document, SaoRecord& target, RecordSink record_sink)
      : library(set_up_library(document)),
        name(document),
        record(target),
        sink(std::move(record_sink)) {}

  // Stops the parser, which lets go of its buffer at once: nothing it handed over may be used after
  // this.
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

std::string_view text_of(const xmlChar* first, const xmlChar* last) {
  return {reinterpret_cast<const char*>(first), static_cast<std::size_t>(last - first)};
}

// The attributes of a start tag as libxml2 gives them (name, prefix, URI, value, value end), each
// with the kind that `kind_of(name, place)` tells.
template <typename KindOf, typename Take>
void each_attribute(int count, const xmlChar** attributes, KindOf kind_of, Take take) {
  for (int i = 0; i < count; ++i) {
    const xmlChar** a = attributes + 5 * i;
    take(XmlAttribute{kind_of(a[0], i), reinterpret_cast<const char*>(a[0]), text_of(a[3], a[4])});
  }
}

// A number attribute of the element being started; an error when it is no number or too large.
std::optional<float> number_attribute(State& s, const XmlAttribute& attribute) {
  float value = 0.0F;
  const int error = xml_number(attribute.value, value);
  if (error == 0) return value;
  s.fail(error, std::string(attribute.name) + "=" + quoted(attribute.value),
         tag_location(s.name, *s.parser->input, s.handed, attribute.name));
  return std::nullopt;
}

void begin_record(State& s, int count, const xmlChar** attributes) {
  s.record_depth = s.depth;
  s.in_characteristics = false;
  s.latitude.reset();
  s.longitude.reset();
  RecordTag tag;
  each_attribute(
      count, attributes,
      [&s](const xmlChar* name, int) {
        return s.known.kind_of(name, kFirstRecordName, kFirstUrsiName);
      },
      [&tag](const XmlAttribute& a) { tag.take(a); });
  if (tag.no_number) {
    number_attribute(s, *tag.no_number);  // reports it
    return;
  }
  s.latitude = tag.latitude;
  s.longitude = tag.longitude;
  begin_xml_record(s.record, tag);
}

void read_characteristic(State& s, int count, const xmlChar** attributes) {
  UrsiTag tag;
  each_attribute(
      count, attributes,
      [&s](const xmlChar* name, int place) { return s.known.ursi_kind_of(name, place); },
      [&tag](const XmlAttribute& a) { tag.take(a); });
  const int k = tag.characteristic();
  if (k == 0) return;
  float number = kFill;  // an element without a value gives none
  if (tag.value().data() != nullptr) {
    const std::optional<float> read = number_attribute(
        s, {XmlName::value, kXmlNames[static_cast<int>(XmlName::value)].data(), tag.value()});
    if (!read) return;
    number = *read;
  }
  s.record.characteristics[k] = number;
  s.record.descriptive_letters[k] = tag.descriptive_letter();
}

void start_element(void* data, const xmlChar* local_name, const xmlChar* /*prefix*/,
                   const xmlChar* /*uri*/, int /*namespaces*/, const xmlChar** /*namespace_list*/,
                   int count, int /*defaulted*/, const xmlChar** attributes) {
  State& s = *static_cast<State*>(data);
  if (s.error || s.sink_failure) return;
  if (count > kMostAttributes) {
    s.fail(kErrorXmlNotRead, kWideTag, tag_location(s.name, *s.parser->input, s.handed));
    return;
  }
  ++s.depth;
  if (s.depth == 1) {
    if (local_name == s.known.record_list) {
      s.list_root = true;
    } else if (local_name == s.known.record) {
      begin_record(s, count, attributes);
    } else {
      s.fail(kErrorXmlOtherRoot,
             "<" + std::string(reinterpret_cast<const char*>(local_name)) +
                 "> is not SAORecordList or SAORecord",
             tag_location(s.name, *s.parser->input, s.handed));
    }
    return;
  }
  if (s.record_depth == 0) {
    if (s.list_root && s.depth == 2 && local_name == s.known.record)
      begin_record(s, count, attributes);
    return;
  }
  if (s.depth == s.record_depth + 1) {
    s.in_characteristics = local_name == s.known.characteristics;
  } else if (s.in_characteristics && s.depth == s.record_depth + 2 && local_name == s.known.ursi) {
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
      end_xml_record(s.record, s.latitude, s.longitude);
      // What the sink throws waits for the parser to return: it cannot pass through it.
      try {
        s.sink(s.record);
      } catch (...) {
        s.sink_failure = std::current_exception();
        s.library.stop_parser(s.parser);
      }
      // The names and time are the record's own: what follows (a record of SAO text) states none.
      forget_stated(s.record);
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
  s.parse_error =
      make_error(number, "READ", s.name,
                 field_location(s.name, error->line, error->int2 > 0 ? error->int2 : 1));
  s.parse_error->message += ": " + (number == kErrorXmlNotRead ? std::string(kTooLarge) : message);
}

// Before anything else: a fault of the sink, then a handler's error, then the parser's.
void throw_failure(State& s) {
  if (s.sink_failure) std::rethrow_exception(std::exchange(s.sink_failure, nullptr));
  if (s.error) throw *s.error;
  if (s.parse_error) throw *s.parse_error;
}

// A start tag whose end the parser still waits for, once it is longer than kLongestTag: an error
// at once, before the parser reads it.
void refuse_long_tag(State& s) {
  const xmlParserInputPtr input = s.parser->input;
  if (s.parser->instate != XML_PARSER_START_TAG || input->end - input->cur <= kLongestTag) return;
  s.fail(kErrorXmlNotRead, kLongTag, field_location(s.name, input->line, std::max(input->col, 1)));
}

// The most bytes to hand the parser at once. The parser copies them into a buffer of its own: in
// small pieces, that buffer stays small. Inside a start tag, no more than would take it one byte
// beyond kLongestTag.
constexpr std::size_t kPiece = std::size_t{32} << 10;
// The long lines that may hold the start of a tag being reported end after its "<": in the tag, or
// in what was handed over with its end.
static_assert((kLongestTag + static_cast<long>(kPiece)) / (HandedText::kShortLine + 1) <
              HandedText::kLongLinesKept);
std::size_t most_at_once(const State& s) {
  const xmlParserInputPtr input = s.parser->input;
  if (s.parser->instate != XML_PARSER_START_TAG || input == nullptr) return kPiece;
  return std::min(kPiece, static_cast<std::size_t>(kLongestTag + 1 - (input->end - input->cur)));
}

// Counts the bytes about to be handed to the parser. A UTF-8 byte order mark at the start is no
// character; the parser holds back a last CR of bytes that are not the last.
void hand_over(HandedText& handed, std::span<const char> bytes, bool end) {
  if (handed.line == 1 && handed.characters == 0 &&
      std::string_view(bytes.data(), bytes.size()).starts_with(kUtf8Mark)) {
    bytes = bytes.subspan(kUtf8Mark.size());
  }
  handed.pass(bytes.data(), bytes.size());
  handed.held_cr = !end && !bytes.empty() && bytes.back() == '\r';
}

// Whether the parser should run once more, with nothing new, after reading `piece`: it lets go of
// the bytes it has read only when it starts to run, and then moves the bytes it keeps to the front
// of its buffer. Run before the next piece is taken in, it moves only what it could not yet read,
// not the next piece too. Only for text it reads as it came (UTF-8), not after a last CR, which
// the parser holds back until it knows whether an LF follows, and not once anything has failed.
bool lets_go_now(const State& s, std::span<const char> piece) {
  const xmlParserInputPtr input = s.parser->input;
  return !piece.empty() && piece.back() != '\r' && !s.error && !s.sink_failure &&
         !s.parse_error && input != nullptr && input->buf != nullptr &&
         input->buf->encoder == nullptr;
}

// Whether the bytes handed to the parser are the document's last.
enum class DocumentBytes : unsigned char { more_follow, last };

// Hands the bytes to the parser, which hands over the records they complete. At the end (the
// last bytes), a document that only stops early, before its root has ended, is no error: the
// parser's complaints about the end are what it makes of the cut.
void parse(State& s, std::span<const char> bytes, DocumentBytes part) {
  do {
    const std::size_t now = std::min(bytes.size(), most_at_once(s));
    const bool end = part == DocumentBytes::last && now == bytes.size();
    int failed;
    {
      const ParserLimited limited(s.library, s.parser_held);
      hand_over(s.handed, bytes.first(now), end);
      failed = s.library.parse_chunk(s.parser, bytes.data(), static_cast<int>(now), end ? 1 : 0);
      s.handed.held_cr = false;
      if (failed == 0 && !end && lets_go_now(s, bytes.first(now))) {
        failed = s.library.parse_chunk(s.parser, nullptr, 0, 0);
      }
    }
    if (failed == 0 && !s.error) refuse_long_tag(s);
    if (s.sink_failure || s.error) throw_failure(s);
    if (failed != 0 || s.parse_error) {
      if (end && !s.root_closed && s.parse_error &&
          s.parse_error->number == kErrorXmlNotWellFormed) {
        s.cut_line = s.parser->input != nullptr ? std::max(s.parser->input->line, 1) : 1;
        return;
      }
      if (!s.parse_error) {
        // A failure told only by the parser's state, such as of memory (the bytes are refused
        // before they are parsed: for memory, or as bytes that are not of the document's
        // encoding).
        const bool memory = ParserLimited::refused() || failed == XML_ERR_NO_MEMORY;
        s.parse_error = make_error(
            memory ? kErrorXmlNotRead : kErrorXmlNotWellFormed, "READ", s.name,
            field_location(s.name, s.parser->input->line, std::max(s.parser->input->col, 1)));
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

// The parser, and the document it may have made for declarations it met.
void free_parser(const XmlLibrary& library, xmlParserCtxtPtr parser) {
  if (parser == nullptr) return;
  if (parser->myDoc != nullptr) library.free_doc(parser->myDoc);
  library.free_parser(parser);
}

// A parser that reads nothing from elsewhere: no DTD loaded, no network, no entity substituted;
// with the names the reader looks for put in its table of names.
xmlParserCtxtPtr make_parser(State& s) {
  static xmlSAXHandler handler = make_handler();
  const ParserLimited limited(s.library, s.parser_held);
  xmlParserCtxtPtr parser = s.library.create_push_parser(&handler, &s, nullptr, 0, nullptr);
  if (parser == nullptr) throw std::bad_alloc();
  s.library.use_options(parser, XML_PARSE_NONET | XML_PARSE_NOCDATA);
  const auto in_table = [&](std::string_view name) {
    const xmlChar* entry = s.library.dict_lookup(
        parser->dict, reinterpret_cast<const xmlChar*>(name.data()), static_cast<int>(name.size()));
    if (entry == nullptr) {
      free_parser(s.library, parser);
      throw std::bad_alloc();
    }
    return entry;
  };
  s.known = KnownNames{};
  s.known.record_list = in_table("SAORecordList");
  s.known.record = in_table("SAORecord");
  s.known.characteristics = in_table("CharacteristicList");
  s.known.ursi = in_table("URSI");
  for (std::size_t k = 0; k < kXmlNames.size(); ++k) s.known.attributes[k] = in_table(kXmlNames[k]);
  return parser;
}

void start_document(State& s) {
  s.depth = 0;
  s.list_root = false;
  s.root_closed = false;
  s.cut_line = 0;
  s.record_depth = 0;
  s.in_characteristics = false;
  s.error.reset();
  s.sink_failure = nullptr;
  s.parse_error.reset();
  s.first_bytes.clear();
  s.handed.restart();
}

constexpr std::size_t kEncodingBytes = 4;

// Whether the first bytes tell UTF-32: the mark of either order, or a "<" in either order. The
// parser reads big-endian UTF-32 without a mark only as the bytes happen to be handed to it (fed
// whole or in blocks, the same document may read or fail), so no UTF-32 is read.
bool is_unread_utf32(std::string_view first) {
  using namespace std::string_view_literals;
  return first == "\0\0\xFE\xFF"sv || first == "\xFF\xFE\0\0"sv || first == "<\0\0\0"sv ||
         first == "\0\0\0<"sv;
}

RunError utf32_error(std::string_view document) {
  RunError error = make_error(kErrorXmlNotRead, "READ", document, field_location(document, 1, 1));
  error.message += ": it is written in UTF-32 (UTF-8 and UTF-16 are read)";
  return error;
}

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
    if (is_unread_utf32(s.first_bytes)) throw utf32_error(s.name);
    parse(s, s.first_bytes, DocumentBytes::more_follow);
  }
  if (!bytes.empty()) parse(s, bytes, DocumentBytes::more_follow);
}

void SaoXmlReader::finish() {
  State& s = *state_;
  if (s.first_bytes.size() < kEncodingBytes) {
    parse(s, s.first_bytes, DocumentBytes::last);
    s.first_bytes.assign(kEncodingBytes, ' ');
    return;
  }
  parse(s, {}, DocumentBytes::last);
}

long SaoXmlReader::cut_line() const { return state_->cut_line; }

void SaoXmlReader::restart(std::string_view name) {
  State& s = *state_;
  free_parser(s.library, s.parser);
  s.parser = nullptr;
  s.name = name;
  start_document(s);
  s.parser = make_parser(s);
}

std::optional<bool> starts_as_xml(std::span<const char> start) {
  using namespace std::string_view_literals;
  // The byte order marks of UTF-16 and UTF-32, and the first "<" in their big-endian forms
  // without one (in little-endian, "<" is the first byte): SAO text starts with none of them.
  constexpr std::array kWideStarts{"\xFF\xFE"sv, "\xFE\xFF"sv, "\0\0\xFE\xFF"sv, "\0<"sv,
                                   "\0\0\0<"sv};
  std::string_view text(start.data(), start.size());
  for (const std::string_view wide : kWideStarts) {
    if (text.starts_with(wide)) return true;
  }
  if (text.starts_with(kUtf8Mark)) {
    text.remove_prefix(kUtf8Mark.size());
  } else if (kUtf8Mark.starts_with(text) ||
             (!text.empty() && text.front() == '\0' && text.size() < 4)) {
    return std::nullopt;  // a mark, or a part of one, so far
  }
  while (!text.empty() && is_xml_blank(text.front())) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  return text.front() == '<';
}

long read_xml_document(InputSource& source, SaoRecord& record,
                       const SaoXmlReader::RecordSink& take) {
  std::string_view bytes = take_bytes(source);
  // Refused before the parser's library is loaded, which a refused document need not cost.
  if (bytes.size() >= kEncodingBytes && is_unread_utf32(bytes.substr(0, kEncodingBytes))) {
    throw utf32_error(source.name());
  }
  SaoXmlReader reader(source.name(), record, take);
  for (; !bytes.empty(); bytes = take_bytes(source)) reader.read(bytes);
  reader.finish();
  return reader.cut_line();
}

}  // namespace saotables
