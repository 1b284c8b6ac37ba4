#include "core/characteristic_catalogue.hpp"


#include "core/month_store.hpp"

namespace saotables {

namespace {

// Constants of the conversion and the substitution rules, all single precision like the
// values they meet.
constexpr float kFrequencyBias = 0.001F;        // values in 0.1 MHz
constexpr float kFineFrequencyBias = 0.0001F;   // values in 0.01 MHz and M factors
constexpr float kHeightBias = 0.01F;            // heights in 1 km
constexpr float kAbove50Threshold = 50.0F;
constexpr float kReplacement = 99.99F;          // converts to 9999 (x100) or 999 (x10)
constexpr float kStandardDistance = 3000.0F;
constexpr float kMufThreshold = 9990.0F;

// The SAO-XML ID and Name of a characteristic.
struct UrsiNames {
  std::string_view id;
  std::string_view name;
};

constexpr Characteristic frequency(std::string_view name, UrsiNames ursi,
                                   Substitution rule = Substitution::none) {
  return {name, "   0.1 MHz", 0, kFrequencyBias, 10.0F, rule, ursi.id, ursi.name};
}
constexpr Characteristic fine(std::string_view name, std::string_view unit, UrsiNames ursi,
                              Substitution rule) {
  return {name, unit, 0, kFineFrequencyBias, 100.0F, rule, ursi.id, ursi.name};
}
constexpr Characteristic height(std::string_view name, UrsiNames ursi) {
  return {name, "    1.0 km", 0, kHeightBias, 1.0F, Substitution::none, ursi.id, ursi.name};
}

// The element of the scaled characteristics is the catalogue index for all fourteen.
constexpr std::array<Characteristic, 15> numbered(std::array<Characteristic, 15> table) {
  for (int k = 1; k < static_cast<int>(table.size()); ++k) table[k].sao_element = k;
  return table;
}

// (x + bias) * scale_factor in double, truncated toward zero; 9999 when it leaves 16 bits.
std::int16_t scaled(const Characteristic& entry, float x) {
  const double product = (static_cast<double>(x) + static_cast<double>(entry.bias)) *
                         static_cast<double>(entry.scale_factor);
  if (!(product > -32769.0 && product < 32768.0)) return kNoValue;
  return static_cast<std::int16_t>(static_cast<int>(product));  // the conversion truncates
}

}  // namespace

constexpr std::array<Characteristic, 15> kCatalogue = numbered({{
    {},
    frequency("      foF2", {"00", "foF2"}),
    fine("      foF1", "  0.01 MHz", {"10", "foF1"}, Substitution::above_50),
    fine("   M3000F2", "      0.01", {"03", "M(D)"}, Substitution::m_factor),
    frequency(" MUF3000F2", {"07", "MUF(D)"}, Substitution::muf),
    frequency("      fmin", {"42", "fmin"}),
    frequency("      foEs", {"30", "foEs"}),
    frequency("      fmnF", {"80", "fminF"}),
    frequency("      fmnE", {"81", "fminE"}),
    fine("       foE", "  0.01 MHz", {"20", "foE"}, Substitution::above_50),
    frequency("       fxI", {"51", "fxI"}),
    height("       h'F", {"16", "h`F"}),
    height("      h'F2", {"04", "h`F2"}),
    height("       h'E", {"24", "h`E"}),
    height("      h'Es", {"34", "h`Es"}),
}});

namespace {

// The number of an ID of two decimal digits, or -1 for any other.
constexpr int two_digit_number(std::string_view id) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return id.size() == 2 && digit(id[0]) && digit(id[1]) ? (id[0] - '0') * 10 + (id[1] - '0') : -1;
}

// The characteristic of each two-digit ID, from the catalogue; 0 for an ID it does not hold.
// (Every ID of the catalogue has two digits: one that has not stops the build here.)
constexpr std::array<std::int8_t, 100> kByUrsiId = [] {
  std::array<std::int8_t, 100> table{};
  for (int k = 1; k < static_cast<int>(kCatalogue.size()); ++k) {
    const int number = two_digit_number(kCatalogue[k].ursi_id);
    if (number < 0) throw k;
    table[static_cast<std::size_t>(number)] = static_cast<std::int8_t>(k);
  }
  return table;
}();

}  // namespace

int characteristic_of_ursi_id(std::string_view id) {
  const int number = two_digit_number(id);
  return number < 0 ? 0 : kByUrsiId[static_cast<std::size_t>(number)];
}

int characteristic_of_ursi_name(std::string_view name) {
  for (int k = 1; k < static_cast<int>(kCatalogue.size()); ++k) {
    const std::string_view known = kCatalogue[k].ursi_name;
    if (known.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < known.size() && same; ++i) {
      same = known[i] == name[i] || (known[i] == '`' && name[i] == '\'');
    }
    if (same) return k;
  }
  return 0;
}

std::int16_t convert_value(int k, float x, float d) {
  const Characteristic& entry = kCatalogue[k];
  switch (entry.substitution) {
    case Substitution::none:
      break;
    case Substitution::above_50:
      if (x > kAbove50Threshold) x = kReplacement;
      break;
    case Substitution::m_factor:
      if (d != kStandardDistance || !(x < kAbove50Threshold)) return kNoValue;
      break;
    case Substitution::muf:
      if (d != kStandardDistance) return kNoValue;
      if (x > kMufThreshold) x = kReplacement;
      break;
  }
  return scaled(entry, x);
}

}  // namespace saotables
