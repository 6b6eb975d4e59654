/*
 * Runs the line prompt against a scripted keyboard and checks both the text returned and what is
 * left on the screen. Read parses the script, builds a headless backend and a platform over it,
 * and returns the finished line; the tests then look at the rows and the cursor. The last test
 * calls LineItem directly, to cover how one item is cut out of a typed line.
 */
#include <gtest/gtest.h>

#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "support/scripted_game.h"

namespace pw {
namespace {

using test::CellText;
using test::RowText;

// A platform whose keyboard types the given script.
class LineInput : public testing::Test {
 protected:
  // The backend and platform are members, not locals, so the screen can still be examined after
  // the line has been returned.
  std::string Read(const std::string& script, std::string_view prompt, bool askMark) {
    backend_ = std::make_unique<HeadlessBackend>(ParseScript(script), TimeOfDay{});
    platform_ = std::make_unique<Platform>(*backend_, files_);
    return platform_->ReadLine(prompt, askMark);
  }
  const Framebuffer& screen() { return platform_->screen().pixels(); }

  test::TempDir dir_;
  PosixFileSystem files_{dir_.path().string()};
  std::unique_ptr<HeadlessBackend> backend_;
  std::unique_ptr<Platform> platform_;
};

TEST_F(LineInput, EchoesAfterThePromptAndEndsTheLine) {
  EXPECT_EQ(Read("line level2\n", "", true), "level2");
  EXPECT_EQ(RowText(screen(), 1), "? level2");
  EXPECT_EQ(platform_->screen().row(), 2);
  EXPECT_EQ(platform_->screen().column(), 1);
}

TEST_F(LineInput, APromptWithoutTheQuestionMark) {
  EXPECT_EQ(Read("line abc\n", "Type name of map:", false), "abc");
  EXPECT_EQ(RowText(screen(), 1), "Type name of map:abc");
}

// The echo of the refused line stays, a blank row follows the message's predecessor, and the
// prompt is printed again, so the second answer lands on row 4.
TEST_F(LineInput, TwoItemsAreRefusedWithRedoFromStart) {
  EXPECT_EQ(Read("line one,two\nline three\n", "", true), "three");
  EXPECT_EQ(RowText(screen(), 1), "? one,two");
  EXPECT_EQ(RowText(screen(), 2), "");
  EXPECT_EQ(RowText(screen(), 3), "Redo from start");
  EXPECT_EQ(RowText(screen(), 4), "? three");
}

TEST_F(LineInput, BackspaceRemovesTheLastCharacterAndBlanksItsCell) {
  EXPECT_EQ(Read("type abx\nbackspace\ntype c\nenter\n", "", true), "abc");
  EXPECT_EQ(RowText(screen(), 1), "? abc");
}

TEST_F(LineInput, BackspaceGoesBackOverARowWrap) {
  // 78 characters after "? " fill the row; the 79th wraps to row 2.
  const std::string full(78, 'a');
  // The first backspace removes the b at row 2, column 1; the second must step back to row 1,
  // column 80 and remove the last a, where z is then echoed.
  EXPECT_EQ(Read("type " + full + "b\nbackspace\nbackspace\ntype z\nenter\n", "", true),
            std::string(77, 'a') + "z");
  EXPECT_EQ(CellText(screen(), 1, 80, 1), "z");
  EXPECT_EQ(RowText(screen(), 2), "");
}

TEST_F(LineInput, BackspaceOnAnEmptyLineAndOtherKeysChangeNothing) {
  EXPECT_EQ(Read("backspace\nup\ncode 7\ncode 127\nescape\nline ok\n", "", true), "ok");
  EXPECT_EQ(RowText(screen(), 1), "? ok");
}

TEST_F(LineInput, TakesBytesAbove127) {
  EXPECT_EQ(Read("code 156\ncode 255\nenter\n", "", true), std::string("\x9c\xff"));
}

// A comma marks extra input even with nothing after it, as in "a,". Quotes count only when they
// open the item: there they protect commas and need not be closed, but text after the closing
// quote is extra. In ab"c the quote is an ordinary character.
TEST(LineItem, TakesTheOneItemOfTheLine) {
  const struct {
    const char* line;
    const char* item;
    bool extra;
  } cases[] = {
      {"", "", false},
      {"   ", "", false},
      {"  name  ", "name", false},
      {"two words", "two words", false},
      {"a,b", "a", true},
      {"a,", "a", true},
      {"a ,  ", "a", true},
      {"\"quoted, with comma\"", "quoted, with comma", false},
      {"  \"q\"   ", "q", false},
      {"\"q\"x", "q", true},
      {"\"open quote", "open quote", false},
      {"ab\"c", "ab\"c", false},
  };
  for (const auto& c : cases) {
    // Reset for each case, so a true left by one line cannot pass for the next one's result.
    bool extra = false;
    EXPECT_EQ(LineItem(c.line, &extra), c.item) << "[" << c.line << "]";
    EXPECT_EQ(extra, c.extra) << "[" << c.line << "]";
  }
}

}  // namespace
}  // namespace pw
