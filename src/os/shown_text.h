#pragma once

// Input as every program's messages show it. A file name, a script's
// keyword, an option typed or a name from a recording is someone else's
// bytes, and a message goes to a terminal: control bytes there set the
// window's title, clear the screen or worse, and a 16 MiB keyword is a
// 16 MiB line. Every message that quotes input passes it through here.

#include <cstddef>
#include <string>
#include <string_view>

namespace pw::os {

// The most bytes a message shows of one input; the rest is cut to "...".
inline constexpr size_t kLongestShown = 200;
// The most of a whole message made elsewhere of input and words (the
// game's own ending, say), where the input in it cannot be told apart.
inline constexpr size_t kLongestMessage = 1000;

// The length of the UTF-8 character at `text[at]` (1 for ASCII), or 0 when
// the bytes there are none (a stray continuation byte, an overlong form, a
// surrogate, past U+10FFFF, cut short).
size_t Utf8Length(std::string_view text, size_t at);

// One byte of input as a message names it: 'x' for a printable one,
// "byte 27" for any other.
std::string ByteText(unsigned char ch);

// `input` as a message shows it: printable ASCII and whole UTF-8
// characters as they are; a control byte (below 32, 127, a UTF-8 C1
// control) or a byte of no whole UTF-8 character as "<byte N>"; at most
// `longest` bytes of that, then "..." when input is left. Shown text shows
// as itself, so text passed through twice is shown once. No quotes are
// added: the message puts them where it always has.
std::string ShownText(std::string_view input, size_t longest = kLongestShown);

}  // namespace pw::os
