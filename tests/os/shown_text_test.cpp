// Input as a message shows it: what reaches a terminal of someone else's
// bytes, and how much of it.

#include "os/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace pw::os {
namespace {

TEST(ShownText, NamesEveryByteATerminalWouldObeyAndKeepsWholeCharacters) {
  const struct {
    std::string input, shown;
  } cases[] = {
      {"level1.brd", "level1.brd"},
      {"\033]0;pwned\007\033[2J", "<byte 27>]0;pwned<byte 7><byte 27>[2J"},
      {std::string("a\0b", 3), "a<byte 0>b"},
      {"tab\there\n", "tab<byte 9>here<byte 10>"},
      {"\x7f", "<byte 127>"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2"},
      {"\xc2\x9b"
       "2J",
       "<byte 194><byte 155>2J"},  // U+009B, the 8-bit CSI as UTF-8
      {"\x9b"
       "2J",
       "<byte 155>2J"},                                                  // the raw 8-bit CSI
      {"\xc2\xa0", "\xc2\xa0"},                                          // U+00A0 is no control
      {"\xc0\xaf", "<byte 192><byte 175>"},                              // an overlong '/'
      {"\xed\xa0\x80", "<byte 237><byte 160><byte 128>"},                // a surrogate
      {"\xf4\x90\x80\x80", "<byte 244><byte 144><byte 128><byte 128>"},  // past U+10FFFF
      {"ab\xe2\x82", "ab<byte 226><byte 130>"},                          // cut short
      {"<byte 27>", "<byte 27>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownText(c.input), c.shown) << c.input;
    EXPECT_EQ(ShownText(c.shown), c.shown) << "shown twice: " << c.input;
  }
}

TEST(ShownText, CutsLongInputOnAWholeCharacterOrName) {
  const struct {
    std::string input;
    size_t longest;
    std::string shown;
  } cases[] = {
      {std::string(16 * 1024 * 1024, 'a'), kLongestShown, std::string(kLongestShown, 'a') + "..."},
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abcdef..."},
      {"abcd\xe2\x82\xac", 6, "abcd..."},  // the euro sign would pass the length
      {"ab\033cd", 6, "ab..."},            // as would "<byte 27>"
      {std::string(100000, '\033'), 20, "<byte 27><byte 27>..."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownText(c.input, c.longest), c.shown) << c.input.substr(0, 20);
  }
}

}  // namespace
}  // namespace pw::os
