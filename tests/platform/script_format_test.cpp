#include "platform/script_format.h"

#include <gtest/gtest.h>

#include "platform/headless/script.h"
#include "platform/keys.h"

namespace pw {
namespace {

// Every key a backend can queue, written by the recorder and read back by
// the replay, is the same key.
TEST(KeyLine, EveryKeyReadsBackAsItself) {
  std::vector<KeyText> keys;
  for (int code = 0; code < 256; ++code) keys.push_back(CharKey(code));
  for (int scan = 0; scan < 256; ++scan) keys.push_back(ExtendedKey(scan));
  for (const KeyText& key : keys) {
    const std::string line = KeyLine(key);
    const std::vector<ScriptEvent> events = ParseScript(line + "\n");
    ASSERT_EQ(events.size(), 1u) << line;
    EXPECT_EQ(events[0].keys, std::vector<KeyText>{key}) << line;
  }
  EXPECT_EQ(KeyLine(kUpArrow), "up");
  EXPECT_EQ(KeyLine(CharKey(' ')), "space");
  EXPECT_EQ(KeyLine(CharKey('#')), "key #");
  EXPECT_EQ(KeyLine(CharKey(200)), "code 200");
  EXPECT_EQ(KeyLine(ExtendedKey(kF1Scan)), "ext 59");
}

TEST(EscapeArgument, KeepsOddNamesOnOneLineAndBack) {
  const struct {
    std::string text;
    std::string escaped;
  } cases[] = {
      {"level1.brd", "level1.brd"},
      {"my level.brd", "my level.brd"},
      {" lead", "\\x20lead"},
      {"trail ", "trail\\x20"},
      {"a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
      {"back\\slash", "back\\x5cslash"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeArgument(c.text), c.escaped);
    EXPECT_EQ(UnescapeArgument(c.escaped), c.text) << c.escaped;
  }
  for (const char* bad : {"\\", "\\x", "\\x4", "\\x4g", "\\y41", "a\\"}) {
    EXPECT_EQ(UnescapeArgument(bad), std::nullopt) << bad;
  }
}

TEST(Base64, RoundTripsEveryLengthAndRefusesWhatIsNotBase64) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes) << i;
    bytes += static_cast<char>(i * 37 + 11);
  }
  EXPECT_EQ(EncodeBase64("Ma"), "TWE=");
  EXPECT_EQ(EncodeBase64(""), "");
  for (const char* bad : {"TWE", "TW=E", "T===", "TWE!", "====", "TWE=TWE="}) {
    EXPECT_EQ(DecodeBase64(bad), std::nullopt) << bad;
  }
}

TEST(ClockStep, CountsTheSecondsAcrossMidnightAndNeverBackwards) {
  const struct {
    const char* from;
    const char* to;
    long step;
  } cases[] = {
      {"12:00:00", "12:00:01", 1},  {"12:00:00", "12:01:40", 100},
      {"23:59:59", "24:00:00", 1},   // the last half second of a day
      {"24:00:00", "00:00:00", 1},   // and the day's first
      {"23:59:50", "00:00:10", 20},  // midnight passed while the game did not look
      {"12:00:05", "12:00:04", 1},   // the clock was set back
      {"03:00:00", "02:00:00", 1},   // an hour back in autumn
      {"bad", "12:00:00", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ClockStep(c.from, c.to), c.step) << c.from << " " << c.to;
}

}  // namespace
}  // namespace pw
