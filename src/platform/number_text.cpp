#include "platform/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pw {
namespace {

constexpr int kSignificant = 7;

// The decimal digits of a positive magnitude rounded to kSignificant
// significant digits, trailing zeros removed, and the power of ten of the
// first digit.
struct Rounded {
  std::string digits;
  int firstExponent = 0;
};

Rounded RoundSignificant(double magnitude) {
  // glibc prints the exact decimal expansion of a double; a float has at
  // most 112 significant digits, so 150 after the point hold all of them.
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, "%.150e", magnitude);
  std::string text(buffer);
  const size_t e = text.find('e');
  Rounded out;
  out.firstExponent = std::atoi(text.c_str() + e + 1);
  std::string all = text.substr(0, 1) + text.substr(2, e - 2);
  std::string digits = all.substr(0, kSignificant);
  // Halves away from zero: the first dropped digit decides alone, because
  // the expansion is exact.
  if (all[kSignificant] >= '5') {
    int i = kSignificant - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++out.firstExponent;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  out.digits = digits;
  return out;
}

}  // namespace

std::string NumberText(float value) {
  if (value == 0 || std::isnan(value)) return " 0";
  const std::string sign = value < 0 ? "-" : " ";
  if (std::isinf(value)) return sign + "Inf";  // never produced by the game
  const Rounded r = RoundSignificant(std::fabs(static_cast<double>(value)));
  const std::string& d = r.digits;
  const int n = static_cast<int>(d.size());
  const int e = r.firstExponent - n + 1;  // magnitude = d x 10^e
  if (e >= -7 && e <= 7 && n + e <= 7) {
    if (e >= 0) return sign + d + std::string(e, '0');
    if (n + e > 0) return sign + d.substr(0, n + e) + "." + d.substr(n + e);
    return sign + "." + std::string(-(n + e), '0') + d;
  }
  std::string text = sign + d.substr(0, 1);
  if (n > 1) text += "." + d.substr(1);
  const int exponent = r.firstExponent;
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return text + tail;
}

std::string IntegerText(int64_t value) {
  if (value < 0) {
    // Negate in unsigned arithmetic so that the most negative value works.
    return "-" + std::to_string(0 - static_cast<uint64_t>(value));
  }
  return " " + std::to_string(value);
}

}  // namespace pw
