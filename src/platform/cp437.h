#pragma once

#include <optional>

namespace pw {

// The screen's character set: one byte per character, shown as the character
// that code page 437 gives that byte.

// The Unicode character shown for a byte.
char32_t Cp437ToUnicode(unsigned char byte);

// The byte that shows a Unicode character, if the code page has it.
std::optional<unsigned char> UnicodeToCp437(char32_t ch);

}  // namespace pw
