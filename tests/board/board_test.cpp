/*
 * Checks the playing field, the list of target squares and the order of levels. A Board is indexed
 * with floats that are rounded to a square. A TargetList is filled by AddTarget and closed by an
 * entry of -1, after which the next list reuses the same entries from the front. LevelSequence
 * gives its first name through TakeLevelName and later ones through AdvanceLevelSequence.
 */
#include "board/board.h"

#include <gtest/gtest.h>

#include "board/level_sequence.h"

namespace pw {
namespace {

using Entries = std::vector<TargetList::Entry>;

TEST(Board, StartsEmptyAndRoundsItsIndicesHalvesToEven) {
  Board board;
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) ASSERT_EQ(board.At(x, y), 0);
  }
  // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Below, 1.5 and 4.4 lead to
  // the same square.
  board.At(2.5f, 3.5f) = 7;
  EXPECT_EQ(board.At(2, 4), 7);
  EXPECT_EQ(board.At(1.5f, 4.4f), 7);
}

TEST(TargetList, AWalkOfAnUnfilledListFindsNothing) {
  TargetList list;
  EXPECT_TRUE(list.Targets().empty());
  EXPECT_EQ(list.count(), 0);
}

TEST(TargetList, IsFilledFromEntryOneAndClosedBehindTheLast) {
  TargetList list;
  list.AddTarget(3, 4);
  list.AddTarget(5, 6);
  EXPECT_EQ(list.count(), 2);
  list.AddTarget(-1, -1);
  // Closing sets the count back to 0 but keeps the entries, so the walk still finds both targets.
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.Targets(), (Entries{{3, 4}, {5, 6}}));
  EXPECT_EQ(list.entries()[0].x, 0) << "entry 0 is never written";
  EXPECT_EQ(list.entries()[3].x, -1);
}

TEST(TargetList, AShortListAfterALongOneKeepsTheOldEntriesBehindItsClosing) {
  TargetList list;
  // Fills entries 1 to 10 and closes in entry 11. The second list takes entries 1 to 3 and closes
  // in entry 4, so entry 5 keeps its old x of 5 + 1.
  for (int i = 1; i <= 10; ++i) list.AddTarget(static_cast<float>(i + 1), 2);
  list.AddTarget(-1, -1);
  for (int i = 1; i <= 3; ++i) list.AddTarget(static_cast<float>(i + 1), 9);
  list.AddTarget(-1, -1);
  EXPECT_EQ(list.Targets(), (Entries{{2, 9}, {3, 9}, {4, 9}}));
  EXPECT_EQ(list.entries()[4].x, -1);
  EXPECT_EQ(list.entries()[5].x, 6) << "left from the longer list, never read";
  EXPECT_EQ(list.entries()[11].x, -1);
}

TEST(TargetList, AWalkStopsAtAnEntryWhoseXIsZero) {
  TargetList list;
  list.AddTarget(3, 3);
  list.AddTarget(0, 5);
  list.AddTarget(4, 4);
  EXPECT_EQ(list.Targets(), (Entries{{3, 3}}));
}

TEST(TargetList, GrowsPastNineteenTargetsAndStaysClosed) {
  TargetList list;
  Entries expected;
  // One target for each square of a 20 by 20 field; the closing then lands in entry 401.
  for (int i = 0; i < 400; ++i) {
    const float x = static_cast<float>(1 + i / 20);
    const float y = static_cast<float>(1 + i % 20);
    list.AddTarget(x, y);
    expected.push_back({x, y});
  }
  list.AddTarget(-1, -1);
  EXPECT_EQ(list.Targets(), expected);
  EXPECT_EQ(list.entries()[401].x, -1);
}

TEST(LevelSequence, TakesLevelsInOrderAndStartsOverAfterTheLast) {
  LevelSequence sequence;
  EXPECT_EQ(sequence.name(), "");
  sequence.TakeLevelName();
  EXPECT_EQ(sequence.name(), "level1");
  EXPECT_EQ(sequence.readPosition(), 2);
  std::vector<std::string> names;
  std::vector<bool> wraps;
  // The read position goes from 2 to 6 in four calls; the fifth wraps to level1 and the sixth
  // leaves it at 3.
  for (int i = 0; i < 6; ++i) {
    wraps.push_back(sequence.AdvanceLevelSequence());
    names.push_back(sequence.name());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"level2", "level3", "level4", "level5", "level1", "level2"}));
  EXPECT_EQ(wraps, (std::vector<bool>{false, false, false, false, true, false}));
  EXPECT_EQ(sequence.readPosition(), 3);
}

}  // namespace
}  // namespace pw
