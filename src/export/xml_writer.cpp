#include "export/xml_writer.hpp"

#include <cmath>

#include "export/scaled_number.hpp"
#include "export/text_escape.hpp"

namespace saotables {

XmlWriter XmlWriter::inner() const {
  XmlWriter writer(out_);
  writer.spill_ = spill_;
  return writer;
}

// A long value (a plot's path of every sounding) goes on a part at a time, so that it never
// stands in the buffer whole besides itself.
void XmlWriter::escaped(std::string_view text) {
  while (spill_ != nullptr && text.size() > kPartBytes) {
    append_markup(out_, text.substr(0, kPartBytes));
    text.remove_prefix(kPartBytes);
    spill_when_full();
  }
  append_markup(out_, text);
}

void XmlWriter::start_tag(std::string_view tag, std::initializer_list<Attribute> attributes) {
  spill_when_full();
  out_ += '<';
  out_ += tag;
  for (const Attribute& attribute : attributes) {
    out_ += ' ';
    out_ += attribute.name;
    out_ += "=\"";
    escaped(attribute.value);
    out_ += '"';
  }
}

void XmlWriter::open(std::string_view tag, std::initializer_list<Attribute> attributes) {
  start_tag(tag, attributes);
  out_ += '>';
  // Only a view is stored, so the characters of the name must live until its close(); string
  // literals do.
  open_.push_back(tag);
}

void XmlWriter::leaf(std::string_view tag, std::initializer_list<Attribute> attributes) {
  start_tag(tag, attributes);
  out_ += "/>";
}

void XmlWriter::element(std::string_view tag, std::string_view text,
                        std::initializer_list<Attribute> attributes) {
  start_tag(tag, attributes);
  out_ += '>';
  append_markup(out_, text);
  out_ += "</";
  out_ += tag;
  out_ += '>';
}

void XmlWriter::text(std::string_view text) {
  spill_when_full();
  escaped(text);
}

void XmlWriter::markup(std::string_view markup) {
  spill_when_full();
  out_ += markup;
}

void XmlWriter::close() {
  if (open_.empty()) return;
  spill_when_full();
  out_ += "</";
  out_ += open_.back();
  out_ += '>';
  open_.pop_back();
}

void XmlWriter::finish() {
  while (!open_.empty()) close();
}

void XmlWriter::flush() {
  if (spill_ == nullptr || out_.empty()) return;
  (*spill_)(out_);
  out_.clear();
}

std::string markup_text(const std::function<void(XmlWriter&)>& write) {
  std::string text;
  XmlWriter writer(text);
  write(writer);
  return text;
}

// 12.34 becomes 123 tenths and "12.3"; -0.04 rounds to 0 and gives "0.0" without a sign. Ten times
// the value must fit in 32 bits.
std::string coordinate(double value) {
  // Tenths, rounded half away from zero, written as a table value of one decimal.
  return scaled_text(static_cast<std::int32_t>(std::lround(value * 10.0)), 1);
}

}  // namespace saotables
