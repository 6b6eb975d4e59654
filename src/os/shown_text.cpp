/*
 * Builds message text from front to back, copying whole characters and spelling out other bytes as
 * numbers. ShownText asks Utf8Length where a non-ASCII character ends, or whether one starts there
 * at all; no state is kept between calls.
 */
#include "os/shown_text.h"

namespace pw::os {
size_t Utf8Length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so 2; a stray 0x80 matches no
  // row and gives 0.
  const size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
  const unsigned second = length > 1 ? byte(at + 1) : 0;
  // For example, E0 80 80 would spell U+0000 in three bytes, and ED A0 80 the surrogate U+D800.
  if ((lead == 0xC0 || lead == 0xC1) || (lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || lead > 0xF4 || (lead == 0xF4 && second >= 0x90)) {
    return 0;
  }
  return length;
}

std::string ByteText(unsigned char ch) {
  if (ch >= 32 && ch < 127) return std::string("'") + static_cast<char>(ch) + "'";
  return "byte " + std::to_string(ch);
}

std::string ShownText(std::string_view input, size_t longest) {
  std::string shown;
  size_t at = 0;
  while (at < input.size()) {
    const auto ch = static_cast<unsigned char>(input[at]);
    // A C1 control (U+0080..U+009F) is obeyed by terminals as well.
    const bool c1 = ch == 0xC2 && at + 1 < input.size() && static_cast<unsigned char>(input[at + 1]) < 0xA0;
    const size_t length = ch >= 32 && ch < 127 ? 1 : ch >= 0x80 && !c1 ? Utf8Length(input, at) : 0;
    const std::string piece =
        length == 0 ? "<byte " + std::to_string(ch) + ">" : std::string(input.substr(at, length));
    if (shown.size() + piece.size() > longest) break;  // a whole character or none
    shown += piece;
    // A refusal passes one byte only, so C2 85 becomes "<byte 194><byte 133>".
    at += length == 0 ? 1 : length;
  }
  // The dots come on top of `longest`.
  if (at < input.size()) shown += "...";
  return shown;
}

}  // namespace pw::os
