#include "report/real_rounding.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace saotables {

namespace {

constexpr int kSignificantDigits = 7;

// An exact decimal number: digits (least significant first) times 10^exponent. A 32-bit real
// is m * 2^e with m < 2^24 and -149 <= e <= 104; its expansion has at most 112 digits.
struct ExactDecimal {
  std::array<unsigned char, 120> digits{};
  int count = 0;
  int exponent = 0;
};

void multiply(ExactDecimal& number, std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (int i = 0; i < number.count; ++i) {
    const std::uint64_t product = number.digits[static_cast<std::size_t>(i)] * factor + carry;
    number.digits[static_cast<std::size_t>(i)] = static_cast<unsigned char>(product % 10);
    carry = product / 10;
  }
  while (carry != 0) {
    number.digits[static_cast<std::size_t>(number.count++)] =
        static_cast<unsigned char>(carry % 10);
    carry /= 10;
  }
}

// Multiplies by base^power in steps whose factor stays below 2^32.
void multiply_by_power(ExactDecimal& number, std::uint64_t base, int steps_per_factor,
                       int power) {
  while (power > 0) {
    const int step = std::min(power, steps_per_factor);
    std::uint64_t factor = 1;
    for (int i = 0; i < step; ++i) factor *= base;
    multiply(number, factor);
    power -= step;
  }
}

// m * 2^e exactly: for e < 0 it is m * 5^-e / 10^-e.
ExactDecimal exact_decimal(std::uint32_t mantissa, int binary_exponent) {
  ExactDecimal number;
  for (std::uint32_t rest = mantissa; rest != 0; rest /= 10) {
    number.digits[static_cast<std::size_t>(number.count++)] =
        static_cast<unsigned char>(rest % 10);
  }
  if (binary_exponent >= 0) {
    multiply_by_power(number, 2, 31, binary_exponent);
  } else {
    multiply_by_power(number, 5, 13, -binary_exponent);
    number.exponent = binary_exponent;
  }
  return number;
}

int digit_at(const ExactDecimal& number, int place) {
  const int index = place - number.exponent;
  return index >= 0 && index < number.count ? number.digits[static_cast<std::size_t>(index)]
                                            : 0;
}

}  // namespace

int rounded_digit(const RoundedReal& rounded, int place) {
  const int index = place - rounded.low;
  return index >= 0 && index < static_cast<int>(rounded.digits.size())
             ? rounded.digits[static_cast<std::size_t>(index)]
             : 0;
}

RoundedReal round_real(float value, int decimals) {
  RoundedReal rounded;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  rounded.negative = (bits >> 31) != 0;
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t mantissa = bits & 0x7FFFFF;
  if (biased == 0xFF) {
    rounded.finite = false;
    return rounded;
  }
  if (mantissa == 0 && biased == 0) return rounded;
  if (biased != 0) mantissa |= 0x800000;
  const ExactDecimal exact = exact_decimal(mantissa, biased == 0 ? -149 : biased - 150);

  // The places kept: down to the d-th decimal, or to the 7th significant digit when that
  // comes first; one place above the first digit takes a carry.
  const int first = exact.count - 1 + exact.exponent;
  int last = -decimals;
  if (first - last + 1 > kSignificantDigits) last = first - (kSignificantDigits - 1);
  const int high = std::max(first + 1, last);
  rounded.low = last;
  for (int place = last; place <= high; ++place) {
    rounded.digits[static_cast<std::size_t>(place - last)] =
        static_cast<unsigned char>(digit_at(exact, place));
  }
  if (digit_at(exact, last - 1) >= 5) {
    for (auto& digit : rounded.digits) {
      if (++digit < 10) break;
      digit = 0;
    }
  }
  for (int place = high; place >= last; --place) {
    if (rounded_digit(rounded, place) != 0) {
      rounded.zero = false;
      rounded.top = std::max(place, -1);
      break;
    }
  }
  return rounded;
}

}  // namespace saotables
