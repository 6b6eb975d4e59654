#pragma once

#include <cstdint>
#include <string>

namespace pw {

// The one way a number becomes text, on the screen and in level files:
// a sign character ("-" or a space), then the magnitude rounded to 7
// significant digits (halves away from zero) in plain form when it fits,
// else in exponent form ("1.234568E+07"). No "0" stands before the point.
// Printing adds one space after this text; this function does not.
std::string NumberText(float value);

// Whole numbers held as integers (error codes, free bytes): the sign
// character and all the digits, without rounding.
std::string IntegerText(int64_t value);

}  // namespace pw
