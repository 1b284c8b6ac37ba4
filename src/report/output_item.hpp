// The items of a write: texts, integers and reals.
#pragma once

#include <cstdint>
#include <string_view>

namespace saotables {

// A tagged value for lists that mix types: kind tells which one of the three values counts, and
// the builders leave the others empty or zero. The text is a view, so its characters must outlive
// the item.
struct OutputItem {
  enum class Kind : unsigned char { text, integer, real };
  Kind kind = Kind::text;
  std::string_view text;
  std::int32_t integer = 0;
  float real = 0.0F;
};

constexpr OutputItem text_item(std::string_view text) {
  return OutputItem{OutputItem::Kind::text, text, 0, 0.0F};
}
constexpr OutputItem integer_item(std::int32_t value) {
  return OutputItem{OutputItem::Kind::integer, {}, value, 0.0F};
}
constexpr OutputItem real_item(float value) {
  return OutputItem{OutputItem::Kind::real, {}, 0, value};
}

}  // namespace saotables
