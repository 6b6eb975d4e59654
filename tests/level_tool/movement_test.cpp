// The level tool's move rule (StepCursor, which the searches share through
// PlayArrow) against the game's own: random boards with odd values played
// key by key through the key loop's Dispatch and through StepCursor, which
// must leave the same board, the same cursor and the same push count after
// every key.

#include "level_tool/core/movement.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "game/game.h"
#include "platform/keys.h"
#include "support/scripted_game.h"

namespace pw {
namespace {

// Cell codes and values no cell code has: negative, fractional, huge,
// infinite, not a number, and the negative zero (which is exactly Empty).
constexpr float kOddValues[] = {kEmpty,
                                kWall,
                                kBlock,
                                kTargetMark,
                                kSpareBlock,
                                -1,
                                -0.5f,
                                0.5f,
                                1.5f,
                                2.25f,
                                1e-30f,
                                7,
                                1e30f,
                                -1e30f,
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN(),
                                -0.0f};

// Mostly Empty, so that the cursor gets about; the rest any value.
Board RandomBoard(std::mt19937& random) {
  Board board;
  std::uniform_int_distribution<int> fill(0, 99);
  std::uniform_int_distribution<size_t> pick(0, std::size(kOddValues) - 1);
  const int emptyShare = std::uniform_int_distribution<int>(40, 90)(random);
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) {
      board.At(x, y) = fill(random) < emptyShare ? kEmpty : kOddValues[pick(random)];
    }
  }
  return board;
}

// Equal bit for bit, so that a NaN moved is a NaN, and -0 stays -0.
std::string FirstDifference(const Board& game, const Board& tool) {
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) {
      if (std::bit_cast<uint32_t>(game.At(x, y)) != std::bit_cast<uint32_t>(tool.At(x, y))) {
        return "(" + std::to_string(x) + ", " + std::to_string(y) + "): game " +
               std::to_string(game.At(x, y)) + ", tool " + std::to_string(tool.At(x, y));
      }
    }
  }
  return "";
}

TEST(MoveRule, TheToolPlaysEveryArrowKeyAsTheKeyLoopDoes) {
  constexpr int kBoards = 200;
  constexpr int kKeysEach = 500;  // 100,000 keys in all
  const KeyText keys[] = {kRightArrow, kLeftArrow, kDownArrow, kUpArrow};
  std::mt19937 random(20261221);
  test::TempDir dir;
  test::ScriptedGame session("", dir.path());
  Game& game = session.game();
  game.platform.SelectGraphicsScreen();
  int pushes = 0, edgeStarts = 0, solidStarts = 0;
  for (int b = 0; b < kBoards; ++b) {
    Board tool = RandomBoard(random);
    std::uniform_int_distribution<int> square(1, kFieldSize);
    Position cursor{square(random), square(random)};
    // Every fourth board starts on the field edge.
    if (b % 4 == 0) cursor.y = b % 8 == 0 ? 1 : kFieldSize;
    edgeStarts += IsFieldEdge(cursor.x, cursor.y);
    solidStarts += tool.At(cursor.x, cursor.y) > 0;
    game.board = tool;
    game.play.modeFlag = 0;
    game.play.cursorX = game.play.newX = static_cast<float>(cursor.x);
    game.play.cursorY = game.play.newY = static_cast<float>(cursor.y);
    for (int k = 0; k < kKeysEach; ++k) {
      const auto d = static_cast<Direction>(std::uniform_int_distribution<int>(0, 3)(random));
      const float before = game.pushCount;
      Dispatch(game, keys[static_cast<int>(d)]);
      const bool pushed = StepCursor(tool, cursor, d);
      pushes += pushed;
      const std::string where = "board " + std::to_string(b) + ", key " + std::to_string(k);
      ASSERT_EQ(FirstDifference(game.board, tool), "") << where;
      ASSERT_EQ(game.play.cursorX, static_cast<float>(cursor.x)) << where;
      ASSERT_EQ(game.play.cursorY, static_cast<float>(cursor.y)) << where;
      ASSERT_EQ(game.pushCount - before, pushed ? 1.0f : 0.0f) << where;
    }
  }
  // The boards reach what they are meant to: pushes, starts on the edge
  // and on squares greater than 0.
  EXPECT_GT(pushes, 1000);
  EXPECT_GE(edgeStarts, kBoards / 4);
  EXPECT_GT(solidStarts, 10);
}

}  // namespace
}  // namespace pw
