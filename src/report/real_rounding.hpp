// The decimal form of a 32-bit real as an Fw.d field shows it: the exact decimal value of
// the real, rounded to d decimals, or to 7 significant digits when d decimals would need
// more; halves are rounded away from zero.
#pragma once

#include <array>

namespace saotables {

struct RoundedReal {
  bool finite = true;    // false for infinities and NaNs
  bool negative = false; // the real is negative (its sign is shown only when not zero)
  bool zero = true;      // the rounded magnitude is zero
  int top = -1;          // place (power of ten) of the first nonzero digit; -1 when below 1
  // Digits of the rounded magnitude for the places low .. low + 7; every other place is 0.
  std::array<unsigned char, 8> digits{};
  int low = 0;
};

RoundedReal round_real(float value, int decimals);

// The digit of the rounded magnitude at a place (0 for the units, -1 for the tenths ...).
int rounded_digit(const RoundedReal& rounded, int place);

}  // namespace saotables
