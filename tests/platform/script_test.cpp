#include "platform/headless/script.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

std::vector<KeyText> KeysOf(const std::string& line) {
  const auto events = ParseScript(line + "\n");
  EXPECT_EQ(events.size(), 1u) << line;
  return events.empty() ? std::vector<KeyText>{} : events[0].keys;
}

TEST(ParseScript, TurnsEachKeyLineIntoItsKeyTexts) {
  const auto ch = [](int code) { return KeyText(1, static_cast<char>(code)); };
  const struct {
    const char* line;
    std::vector<KeyText> keys;
  } cases[] = {
      {"up", {KeyText("\0H", 2)}},
      {"down", {KeyText("\0P", 2)}},
      {"left", {KeyText("\0K", 2)}},
      {"right", {KeyText("\0M", 2)}},
      {"space", {" "}},
      {"enter", {ch(13)}},
      {"backspace", {ch(8)}},
      {"escape", {ch(27)}},
      {"mode", {ch(156)}},
      {"key e", {"e"}},
      {"key  ", {" "}},
      {"key #", {"#"}},
      {"code 0", {ch(0)}},
      {"code 255", {ch(255)}},
      {"ext 59", {KeyText("\0;", 2)}},
      {"type ab c", {"a", "b", " ", "c"}},
      {"line x", {"x", ch(13)}},
      {"line", {ch(13)}},
  };
  for (const auto& c : cases) EXPECT_EQ(KeysOf(c.line), c.keys) << c.line;
}

TEST(ParseScript, ReadsTicksSnapsAndModifiersAndSkipsCommentsAndBlanks) {
  const auto events = ParseScript("# a comment\n\n   \ntick\ntick 30\r\nsnap\nmodifier\n");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, ScriptEvent::Kind::kTick);
  EXPECT_EQ(events[0].seconds, 1);
  EXPECT_EQ(events[0].line, 4);
  EXPECT_EQ(events[1].seconds, 30);
  EXPECT_EQ(events[2].kind, ScriptEvent::Kind::kSnap);
  EXPECT_EQ(events[3].kind, ScriptEvent::Kind::kModifier);
}

TEST(ParseScript, NamesTheLineOfTheFirstMistake) {
  const char* bad[] = {"jump",   "up now",     "key",    "key ab",   "code 256", "code -1",
                       "code x", "ext",        "tick 0", "tick 1.5", "tick x",   "type",
                       "snap 2", "modifier x", "Up",     "space "};
  for (const char* line : bad) {
    try {
      ParseScript(std::string("up\n# fine\n") + line + "\n");
      ADD_FAILURE() << "accepted: " << line;
    } catch (const ScriptError& error) {
      EXPECT_EQ(error.line(), 3) << line;
      EXPECT_NE(std::string(error.what()).find("line 3"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace pw
