// A small writer of XML elements (the plots' SVG, the pages' HTML): attribute values and text
// are escaped, and every element opened is closed in order. It writes into a string: kept
// whole, or a buffer handed on in parts as it fills, so that a page or plot of any length is
// written in the memory of its last part.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "export/write_part.hpp"

namespace saotables {

struct Attribute {
  std::string_view name;
  std::string value;  // as it is meant, escaped when written
};

class XmlWriter {
 public:
  // The size past which a buffer is handed on, at the start of the next call.
  static constexpr std::size_t kPartBytes = 64 * 1024;

  // Writes into `out`, which ends holding the whole text.
  explicit XmlWriter(std::string& out) : out_(out) {}
  // Writes into `out` as a buffer: once it holds kPartBytes or more, it is handed to `spill`
  // and emptied. What it holds at the end goes on with flush(). `spill` outlives the writer.
  XmlWriter(std::string& out, const WritePart& spill) : out_(out), spill_(&spill) {}

  // A writer into the same text with elements of its own, which its finish() closes, those
  // of this one staying open: a plot inside a page.
  XmlWriter inner() const;

  // <tag a="v" ...>; closed by the matching close().
  void open(std::string_view tag, std::initializer_list<Attribute> attributes = {});
  // <tag a="v" .../>
  void leaf(std::string_view tag, std::initializer_list<Attribute> attributes = {});
  // <tag a="v" ...>text</tag>
  void element(std::string_view tag, std::string_view text,
               std::initializer_list<Attribute> attributes = {});
  void text(std::string_view text);
  // Text that is markup already, as it stands: a fixed style sheet, an element another writer
  // made.
  void markup(std::string_view markup);
  void close();
  // Closes every element still open.
  void finish();
  // Hands on what the buffer holds (with a spill; nothing otherwise).
  void flush();

 private:
  void start_tag(std::string_view tag, std::initializer_list<Attribute> attributes);
  void escaped(std::string_view text);
  void spill_when_full() {
    if (spill_ != nullptr && out_.size() >= kPartBytes) flush();
  }
  std::string& out_;
  const WritePart* spill_ = nullptr;
  std::vector<std::string_view> open_;  // the names given to open(), which outlive the writer
};

// What `write` writes with a writer of its own, as one string: for a plot of a few months.
std::string markup_text(const std::function<void(XmlWriter&)>& write);

// A coordinate or length with one decimal ("12.5", "-3.0"), for attribute values.
std::string coordinate(double value);

}  // namespace saotables
