// A small writer of XML elements (the plots' SVG): attribute values and text are escaped, and
// every element opened is closed in order.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace saotables {

struct Attribute {
  std::string_view name;
  std::string value;  // as it is meant, escaped when written
};

class XmlWriter {
 public:
  explicit XmlWriter(std::string& out) : out_(out) {}

  // <tag a="v" ...>; closed by the matching close().
  void open(std::string_view tag, std::initializer_list<Attribute> attributes = {});
  // <tag a="v" .../>
  void leaf(std::string_view tag, std::initializer_list<Attribute> attributes = {});
  // <tag a="v" ...>text</tag>
  void element(std::string_view tag, std::string_view text,
               std::initializer_list<Attribute> attributes = {});
  void text(std::string_view text);
  void close();
  // Closes every element still open.
  void finish();

 private:
  void start_tag(std::string_view tag, std::initializer_list<Attribute> attributes);
  std::string& out_;
  std::vector<std::string_view> open_;  // the names given to open(), which outlive the writer
};

// A coordinate or length with one decimal ("12.5", "-3.0"), for attribute values.
std::string coordinate(double value);

}  // namespace saotables
