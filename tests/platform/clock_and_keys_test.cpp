/*
 * Checks how the time is written and how keys and time reach a program through Platform. Most
 * tests feed a HeadlessBackend a script whose lines supply keys, move a virtual clock or give an
 * empty poll; polls, waits and line input consume those lines in order, so each expectation
 * depends on the calls before it. The last test swaps in a backend whose clock moves at every
 * look, to show when Platform reads it.
 */
#include <gtest/gtest.h>

#include "platform/headless/headless_backend.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace pw {
namespace {

// Fifty hundredths round up and the carry runs through: 23:59:59.50 becomes 86400 seconds, written
// as 24:00:00 and not 00:00:00.
TEST(TimeText, RoundsHundredthsAndDoesNotWrapTheHours) {
  const struct {
    TimeOfDay time;
    const char* text;
  } cases[] = {
      {{12, 0, 0, 50}, "12:00:01"},   {{12, 0, 0, 49}, "12:00:00"},   {{9, 5, 7, 0}, "09:05:07"},
      {{12, 59, 59, 50}, "13:00:00"}, {{23, 59, 59, 50}, "24:00:00"}, {{0, 0, 0, 0}, "00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTimeText(c.time), c.text);
}

// The headless keyboard: what polls and waits get from a script.
class ScriptedKeyboard : public testing::Test {
 protected:
  // Must come first in each test, as both pointers are empty until then.
  void Start(const std::string& script, TimeOfDay clock = {12, 0, 0, 0}) {
    backend_ = std::make_unique<HeadlessBackend>(ParseScript(script), clock);
    platform_ = std::make_unique<Platform>(*backend_, files_);
  }
  PosixFileSystem files_{"."};
  std::unique_ptr<HeadlessBackend> backend_;
  // Declared after the backend it uses, so it is destroyed before it.
  std::unique_ptr<Platform> platform_;
};

TEST_F(ScriptedKeyboard, ArrowsAreCodeZeroAndTheScanCode) {
  Start("right\nup\ndown\nleft\next 59\n");
  // The length is given because a string built from the bare literal would end at the leading zero
  // byte.
  EXPECT_EQ(platform_->PollKey(), std::string("\0M", 2));
  EXPECT_EQ(platform_->PollKey(), std::string("\0H", 2));
  EXPECT_EQ(platform_->PollKey(), std::string("\0P", 2));
  EXPECT_EQ(platform_->PollKey(), std::string("\0K", 2));
  // Scan code 59 is the character code of ';'.
  EXPECT_EQ(platform_->PollKey(), std::string("\0;", 2));
}

TEST_F(ScriptedKeyboard, KeysOfOneLineComeOnePerPollAndTicksGiveEmptyPolls) {
  Start("type ab\ntick\ntick 5\nmode\n");
  EXPECT_EQ(platform_->PollKey(), "a");
  EXPECT_EQ(platform_->PollKey(), "b");
  EXPECT_EQ(platform_->TimeText(), "12:00:00");
  EXPECT_EQ(platform_->PollKey(), "");
  EXPECT_EQ(platform_->TimeText(), "12:00:01");
  // A tick line gives one empty poll however many seconds it moves: 1 and then 5 more make
  // 12:00:06.
  EXPECT_EQ(platform_->PollKey(), "");
  EXPECT_EQ(platform_->TimeText(), "12:00:06");
  EXPECT_EQ(platform_->PollKey(), std::string(1, static_cast<char>(156)));
  EXPECT_THROW(platform_->PollKey(), ScriptExhausted);
}

TEST_F(ScriptedKeyboard, AWaitIsEndedOnlyByAKeyFedAfterItBegan) {
  Start("key a\ntick 3\nkey b\nkey c\n");
  EXPECT_EQ(platform_->PollKey(), "a");
  platform_->keys().push_back("q");  // typed before the wait
  // The "q" already queued does not end the wait. It reads past the tick to "b" and stops there,
  // leaving "c" in the script for the last poll.
  platform_->WaitForKeyPress();      // ticks go on; "b" ends it
  EXPECT_EQ(platform_->TimeText(), "12:00:03");
  EXPECT_EQ(platform_->PollKey(), "q") << "keys stay queued";
  EXPECT_EQ(platform_->PollKey(), "b");
  EXPECT_EQ(platform_->PollKey(), "c");
}

TEST_F(ScriptedKeyboard, AModifierEndsAWaitButNoPollReturnsIt) {
  Start("modifier\nkey x\nmodifier\nkey y\n");
  // Ends on the first modifier, before "x" is read from the script.
  platform_->WaitForKeyPress();
  EXPECT_EQ(platform_->PollKey(), "x");
  EXPECT_EQ(platform_->PollKey(), "y") << "a modifier is skipped by a poll";
}

TEST_F(ScriptedKeyboard, APollLineGivesOneEmptyPollAndIsSkippedByWaits) {
  Start("poll\nkey a\npoll\nmodifier\npoll\ntype b\npoll\nenter\n");
  EXPECT_EQ(platform_->PollKey(), "");
  EXPECT_EQ(platform_->TimeText(), "12:00:00");
  EXPECT_EQ(platform_->PollKey(), "a");
  platform_->WaitForKeyPress();  // skips the poll line, ends on the modifier
  // Line input passes over poll lines too, both before the "b" and between it and Enter.
  EXPECT_EQ(platform_->ReadLine("", false), "b");
  EXPECT_THROW(platform_->PollKey(), ScriptExhausted);
}

TEST_F(ScriptedKeyboard, TicksDuringLineInputKeepFeeding) {
  Start("type a\ntick 2\ntype b\nenter\n");
  // The tick between the letters moves the clock but neither ends the line nor drops a letter.
  EXPECT_EQ(platform_->ReadLine("", true), "ab");
  EXPECT_EQ(platform_->TimeText(), "12:00:02");
}

TEST_F(ScriptedKeyboard, TheVirtualClockPassesMidnight) {
  Start("tick 2\n", {23, 59, 59, 0});
  // The clock itself wraps at midnight, unlike the rounding in FormatTimeText, which can give
  // 24:00:00.
  EXPECT_EQ(platform_->PollKey(), "");
  EXPECT_EQ(platform_->TimeText(), "00:00:01");
}

// A clock that moves a second at every look, and a keyboard without keys.
class RacingClock : public Backend {
 public:
  void Poll(Framebuffer&, KeyQueue&) override {}
  // Line input needs an Enter to finish; without this key ReadLine could not return.
  void WaitForKey(Framebuffer&, KeyQueue& keys) override { keys.push_back(kEnterKey); }
  void WaitForKeyPress(Framebuffer&, KeyQueue&) override {}
  // The first look gives second 0, and looks_ then holds the number of looks taken.
  TimeOfDay Now() override { return {12, 0, looks_++, 0}; }
  int looks_ = 0;
};

TEST(TimeText, IsReadOnceAfterEachKeyboardRead) {
  // The key loop compares the text and then keeps it: two looks between
  // two reads must agree, or a second would be counted twice or lost.
  RacingClock clock;
  PosixFileSystem files(".");
  Platform platform(clock, files);
  EXPECT_EQ(platform.TimeText(), "12:00:00");
  EXPECT_EQ(platform.TimeText(), "12:00:00");
  platform.PollKey();
  EXPECT_EQ(platform.TimeText(), "12:00:01");
  EXPECT_EQ(platform.TimeText(), "12:00:01");
  platform.WaitForKeyPress();
  EXPECT_EQ(platform.TimeText(), "12:00:02");
  EXPECT_EQ(platform.ReadLine("", false), "");
  EXPECT_EQ(platform.TimeText(), "12:00:03");
  // Six texts cost four looks: one before any keyboard read, then one after each of PollKey,
  // WaitForKeyPress and ReadLine.
  EXPECT_EQ(clock.looks_, 4);
}

}  // namespace
}  // namespace pw
