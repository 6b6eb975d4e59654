// Each kind of pruning on small drawn positions: what it finds there, and
// (one table) that the search without it needs more positions for the
// same fewest pushes.

#include <gtest/gtest.h>

#include "level_tool/solver/best_first.h"
#include "level_tool/solver/breadth_first.h"
#include "level_tool/solver/corrals.h"
#include "level_tool/solver/deadlock_table.h"
#include "level_tool/solver/frozen_blocks.h"
#include "level_tool/solver/frozen_targets.h"
#include "level_tool/solver/goal_rooms.h"
#include "level_tool/solver/near_pairs.h"
#include "level_tool/solver/pull_search.h"
#include "level_tool/solver/search_level.h"
#include "level_tool/solver/solution.h"
#include "level_tool/solver/solver.h"
#include "solver_pictures.h"

namespace pw {
namespace {

using test::Picture;

// A drawn position as the search sees it: the squares with their objects
// and the cursor's region.
struct Position_ {
  explicit Position_(const std::vector<std::string>& rows) : level(Picture(rows)), search(level) {
    grid = search.base;
    WalkMap walk;
    walk.Assign(search.baseWalk);
    for (int slot = 0; slot < search.objects; ++slot) {
      grid[search.initial[slot]] = slot < search.counting ? kCounting : kOther;
      walk.Set(search.initial[slot], false);
    }
    region = walk.Region(CellIndex(static_cast<int>(level.startX), static_cast<int>(level.startY)));
  }
  LevelData level;
  SearchLevel search;
  Grid grid{};
  WalkMap::Rows region{};
};

// A search's result solves the level: its pushes, walked to and played key
// by key with the game's rules, leave every target filled.
void ExpectSolves(const LevelData& level, const SolveResult& result) {
  ASSERT_EQ(result.outcome, SolveOutcome::kSolved);
  std::vector<Direction> keys;
  for (const Arrow& arrow : ArrowsForPushes(level, result.pushes)) keys.push_back(arrow.direction);
  EXPECT_TRUE(PlaysToSolved(level, keys));
}

TEST(DeadSquares, AreTheSquaresFromWhichNoPushesReachATarget) {
  // Along a wall a block only moves along it, and the target is on none;
  // the bay below the room lets a block be pushed back up.
  const Position_ p(
      {"########", "#      #", "# $  . #", "#   @  #", "#      #", "###  ###", "###  ###", "########"});
  const PushDistances& d = p.search.distances;
  for (const auto& [x, y] : {std::pair{2, 2}, {7, 2}, {2, 3}, {2, 4}, {2, 5}, {7, 4}, {4, 7}, {5, 7}}) {
    EXPECT_FALSE(d.Live(CellIndex(x, y))) << x << ", " << y;
  }
  for (const auto& [x, y] : {std::pair{3, 3}, {6, 3}, {4, 4}, {3, 5}, {4, 5}, {5, 6}, {6, 4}}) {
    EXPECT_TRUE(d.Live(CellIndex(x, y))) << x << ", " << y;
  }
  EXPECT_EQ(d.To(0, CellIndex(4, 3)), 2);
  EXPECT_EQ(d.To(0, CellIndex(3, 4)), 4);
  EXPECT_EQ(d.To(0, CellIndex(4, 6)), 5);  // up out of the bay, then along
}

struct FrozenCase {
  const char* name;
  std::vector<std::string> rows;
  int x, y;  // the object looked at
  bool frozen, deadlocked;
};

class FrozenBlocksFind : public testing::TestWithParam<FrozenCase> {};

TEST_P(FrozenBlocksFind, ObjectsThatNeverMoveAndTheGroupsThatSpoilTheLevel) {
  Position_ p(GetParam().rows);
  FrozenBlocks frozen(p.search);
  const int cell = CellIndex(GetParam().x, GetParam().y);
  EXPECT_EQ(frozen.Frozen(p.grid, cell), GetParam().frozen);
  EXPECT_EQ(frozen.Deadlocked(p.grid, cell), GetParam().deadlocked);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, FrozenBlocksFind,
    testing::Values(
        FrozenCase{"InACorner", {"######", "#$  .#", "# @ .#", "#   $#", "######"}, 2, 2, true, true},
        FrozenCase{
            "OnItsTargetInACorner", {"######", "#*   #", "# @ .#", "# $  #", "######"}, 2, 2, true, false},
        FrozenCase{"ASquareOfFour",
                   {"#######", "#     #", "# $$  #", "# $$@ #", "# ....#", "#######"},
                   3,
                   3,
                   true,
                   true},
        // Three blocks that hold each other without filling any 2 x 2 square
        // with walls: B (4, 3) is held by A beside it, A by C below it, C by
        // the wall to its left; above B is a wall.
        FrozenCase{"AChainOfThree",
                   {"#######", "## ####", "# $$  #", "##$ @ #", "#  ...#", "#######"},
                   4,
                   3,
                   true,
                   true},
        FrozenCase{
            "FreeAlongTheWall", {"#######", "# $  .#", "#  @  #", "#     #", "#######"}, 3, 2, false, false},
        // With every block needed, a block that could only go where no
        // target is reached from is as good as frozen.
        FrozenCase{"OnlyDeadSquaresBeside",
                   {"#######", "# $   #", "#  @  #", "#  .  #", "#######"},
                   3,
                   2,
                   true,
                   true},
        FrozenCase{"ASpareBlockOffTheTargets",
                   {"######", "#x   #", "#  @$#", "# .  #", "######"},
                   2,
                   2,
                   true,
                   false},
        // One block to spare: one frozen off its target is allowed, two are not.
        FrozenCase{"OneBlockToSpare", {"######", "#$  .#", "# @  #", "# $  #", "######"}, 2, 2, true, false},
        FrozenCase{
            "TwoFrozenOneToSpare", {"######", "#$$ .#", "# @ .#", "#  $ #", "######"}, 2, 2, true, true}),
    [](const testing::TestParamInfo<FrozenCase>& param) { return param.param.name; });

TEST(FrozenBlocksFind, ASpareBlockFrozenOnATargetSpoilsTheLevel) {
  // The SpareBlock of "ASpareBlockOffTheTargets" on a target of its own.
  LevelData level = Picture({"######", "#x   #", "#  @$#", "# .  #", "######"});
  level.targets.insert(level.targets.begin(), {2, 2});
  const SearchLevel search(level);
  Grid grid = search.base;
  for (int slot = 0; slot < search.objects; ++slot) {
    grid[search.initial[slot]] = slot < search.counting ? kCounting : kOther;
  }
  EXPECT_TRUE(FrozenBlocks(search).Deadlocked(grid, CellIndex(2, 2)));
}

TEST(Corrals, TheNextPushGoesIntoACorralThatMustChange) {
  // The lower door is open: the cursor gets round, so there is no corral.
  const Position_ open({"#########", "#   #   #", "# @ $ . #", "#  $#   #", "# .     #", "#########"});
  std::vector<Push> pushes;
  EXPECT_EQ(Corrals(open.search).Find(open.grid, open.region, pushes), Corrals::Verdict::kNone);
  // With it shut, the right room's target needs the block in the upper
  // door: only that push is worth trying now, not the other block's.
  const Position_ shut({"#########", "#   #   #", "# @ $ . #", "#  $#   #", "# . #   #", "#########"});
  ASSERT_EQ(Corrals(shut.search).Find(shut.grid, shut.region, pushes), Corrals::Verdict::kPushes);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].block, CellIndex(5, 3));
  EXPECT_EQ(pushes[0].direction, Direction::kRight);
}

TEST(Corrals, WithAPushOutOfTheCorralOrNothingToChangeThereIsNoRule) {
  // The block in the door can also be pushed down, onto the cursor's
  // squares.
  const Position_ out({"#########", "#    ####", "# @ $  .#", "#    ####", "#########"});
  std::vector<Push> pushes;
  EXPECT_EQ(Corrals(out.search).Find(out.grid, out.region, pushes), Corrals::Verdict::kNone);
  // Nothing needed from behind the door: the target is in the cursor's
  // room, with a block to spare.
  const Position_ done({"#########", "#   #   #", "# @ $   #", "# .$#   #", "#########"});
  EXPECT_EQ(Corrals(done.search).Find(done.grid, done.region, pushes), Corrals::Verdict::kNone);
}

TEST(Corrals, ACorralThatMustChangeButCannotIsADeadlock) {
  const Position_ door({"########", "#   ####", "# @ x .#", "#   ####", "# $    #", "########"});
  std::vector<Push> pushes;
  EXPECT_EQ(Corrals(door.search).Find(door.grid, door.region, pushes), Corrals::Verdict::kPushes);
  // The cursor cannot get behind the SpareBlock in the door, and it cannot
  // be pushed anywhere else: the target behind it stays empty.
  const Position_ stuck({"########", "#   ####", "# @#x .#", "#    ###", "# $    #", "########"});
  EXPECT_EQ(Corrals(stuck.search).Find(stuck.grid, stuck.region, pushes), Corrals::Verdict::kDeadlock);
}

// The target in the top left corner is reached only by a push to the
// left from the square beside it, the cursor standing on the target in the
// other corner. A block pushed into that corner first is frozen there, on
// its target, and shuts the first one off: the push distances, which know
// only the walls, still reach it.
TEST(FrozenTargets, ABlockFrozenOnItsTargetShutsAnotherOff) {
  const Position_ start({"########", "#. .# ##", "#      #", "##$    #", "#@ # $ #", "#.$    #", "########"});
  const SearchLevel& level = start.search;
  // Positions of the level's search: its squares with blocks on `blocks`,
  // the first just pushed there.
  struct Placed {
    Grid grid;
    std::vector<uint16_t> row;
  };
  const auto with = [&](std::initializer_list<std::pair<int, int>> blocks) {
    Placed placed{level.base, {}};
    for (const auto& [x, y] : blocks) {
      placed.grid[CellIndex(x, y)] = kCounting;
      placed.row.push_back(static_cast<uint16_t>(CellIndex(x, y)));
    }
    return placed;
  };
  const auto deadlocked = [&](const Placed& p) {
    return FrozenTargets(level).Deadlocked(p.grid, p.row[0], p.row.data(), p.row[0]);
  };
  const int corner = CellIndex(4, 2);
  const Placed shut = with({{4, 2}, {6, 5}, {3, 6}});
  EXPECT_FALSE(FrozenBlocks(level).Deadlocked(shut.grid, corner));
  EXPECT_NE(level.distances.To(0, CellIndex(6, 5)), PushDistances::kUnreachable);  // target (2, 2)
  EXPECT_TRUE(deadlocked(shut));
  // Filled the other way round, the left corner's block shuts nothing.
  EXPECT_FALSE(deadlocked(with({{2, 2}, {6, 5}, {3, 6}})));
  // Nor does the bottom corner's, frozen on its target too.
  EXPECT_FALSE(deadlocked(with({{2, 6}, {6, 5}, {3, 4}})));
}

// A two-wide passage off the room, shut at its end. One block in it can
// always be fetched back: the cursor walks round it through the other
// row. Two side by side across it three squares from the end leave the
// cursor no way past, and every push takes them further in. Neither is
// frozen and every square of the passage but the last column is live.
const std::vector<std::string> kPassage = {"##########", "#.      .#", "#   ######", "#       ##",
                                           "#       ##", "#   ######", "##########"};

// kPassage with blocks on `blocks` and the cursor on `cursor`.
Position_ InPassage(std::vector<std::pair<int, int>> blocks, std::pair<int, int> cursor) {
  std::vector<std::string> rows = kPassage;
  for (const auto& [x, y] : blocks) rows[y - 1][x - 1] = '$';
  rows[cursor.second - 1][cursor.first - 1] = '@';
  return Position_(rows);
}

TEST(DeadlockTable, HoldsBlocksThatCannotGetHomeFromTheCursorsSide) {
  const Position_ pair = InPassage({{6, 4}, {6, 5}}, {5, 4});
  DeadlockTable table;
  table.Build(pair.search, 1 << 20, [] { return false; });
  ASSERT_TRUE(table.complete());
  const int top = CellIndex(6, 4), bottom = CellIndex(6, 5);
  // Pushed right, with the cursor behind them on the left: lost together.
  EXPECT_TRUE(table.Deadlocked(pair.grid, top, Direction::kRight));
  EXPECT_TRUE(table.Deadlocked(pair.grid, bottom, Direction::kRight));
  // Pushed left, the cursor is beyond them and takes them out again.
  EXPECT_FALSE(table.Deadlocked(pair.grid, top, Direction::kLeft));
  // No other rule sees it: the squares are live and nothing is frozen.
  FrozenBlocks frozen(pair.search);
  EXPECT_TRUE(pair.search.distances.Live(top) && pair.search.distances.Live(bottom));
  EXPECT_FALSE(frozen.Deadlocked(pair.grid, top));
  EXPECT_FALSE(frozen.Deadlocked(pair.grid, bottom));
  // Alone, or the two a square nearer the door, they get out.
  const Position_ alone = InPassage({{6, 4}, {3, 3}}, {5, 4});
  EXPECT_FALSE(table.Deadlocked(alone.grid, top, Direction::kRight));
  const Position_ nearer = InPassage({{5, 4}, {5, 5}}, {4, 4});
  EXPECT_FALSE(table.Deadlocked(nearer.grid, CellIndex(5, 4), Direction::kRight));
}

// A lone block in a one-wide passage shut at its end, pushed in: the
// cursor never gets past it again. Pushed out, it is not lost.
TEST(DeadlockTable, HoldsALoneBlockPushedIntoAOneWidePassage) {
  const Position_ p({"#########", "#.      #", "#   #####", "#   @$  #", "#   #####", "#########"});
  DeadlockTable table;
  table.Build(p.search, 1 << 20, [] { return false; });
  const int block = CellIndex(6, 4);
  EXPECT_TRUE(p.search.distances.Live(block));
  EXPECT_FALSE(FrozenBlocks(p.search).Deadlocked(p.grid, block));
  EXPECT_TRUE(table.Deadlocked(p.grid, block, Direction::kRight));
  EXPECT_FALSE(table.Deadlocked(p.grid, block, Direction::kLeft));
}

// A* with the table stores fewer positions for the same fewest pushes.
TEST(DeadlockTable, CutsTheSearchWithoutChangingTheFewestPushes) {
  const Position_ p = InPassage({{5, 4}, {5, 5}}, {4, 5});
  DeadlockTable table;
  table.Build(p.search, 1 << 20, [] { return false; });
  SearchPlan with, without;
  with.deadlocks = &table;
  // The pairs near each other drop these positions too.
  with.pruning.nearPairs = without.pruning.nearPairs = false;
  const SolveResult pruned = SearchBestFirst(p.search, with);
  const SolveResult plain = SearchBestFirst(p.search, without);
  ASSERT_EQ(pruned.outcome, SolveOutcome::kSolved);
  ASSERT_EQ(plain.outcome, SolveOutcome::kSolved);
  EXPECT_EQ(pruned.pushes.size(), plain.pushes.size());
  EXPECT_LT(pruned.states, plain.states);
  ExpectSolves(p.level, pruned);
}

// The table's budget of positions is kept, and a table cut short holds no
// more than the whole one.
TEST(DeadlockTable, KeepsToItsBudget) {
  const Position_ p = InPassage({{6, 4}, {6, 5}}, {5, 4});
  DeadlockTable whole, cut;
  whole.Build(p.search, 1 << 20, [] { return false; });
  cut.Build(p.search, whole.positions() / 2, [] { return false; });
  EXPECT_FALSE(cut.complete());
  EXPECT_LE(cut.positions(), whole.positions() / 2);
  EXPECT_LT(cut.patterns(), whole.patterns());
  DeadlockTable stopped;
  stopped.Build(p.search, 1 << 20, [] { return true; });
  EXPECT_FALSE(stopped.complete());
  EXPECT_EQ(stopped.patterns(), 0u);
}

// Three blocks across a three-wide passage shut at its end: the squares
// behind them are a corral that must change (it holds blocks the targets
// need), and the cursor can push them into it, so the corral rule only
// picks those pushes; but the three alone can never get out again.
TEST(CorralSearch, FindsACorralWhoseBlocksCannotGetOut) {
  const Position_ p({"###########", "#.  .  . #", "#   #######", "#     $  ##", "#    @$  ##", "#     $  ##",
                     "#   #######", "###########"});
  std::vector<Push> pushes;
  ASSERT_EQ(Corrals(p.search).Find(p.grid, p.region, pushes), Corrals::Verdict::kPushes);
  CorralSearch corral(p.search);
  const int cursor = CellIndex(6, 5);
  EXPECT_TRUE(corral.Lost({CellIndex(7, 4), CellIndex(7, 5), CellIndex(7, 6)}, cursor, 1 << 20));
  // Two of them leave the cursor a way round through the third row.
  EXPECT_FALSE(corral.Lost({CellIndex(7, 4), CellIndex(7, 6)}, cursor, 1 << 20));
  // Without positions allowed, nothing is searched and nothing is lost.
  CorralSearch none(p.search);
  EXPECT_FALSE(none.Lost({CellIndex(7, 4), CellIndex(7, 5), CellIndex(7, 6)}, cursor, 0));
  // A* ends at the start, where without it the corral's pushes are tried.
  // (Three blocks this near each other are the near pairs' triples too.)
  SearchPlan with, without;
  without.pruning.corralSearch = false;
  with.pruning.nearPairs = without.pruning.nearPairs = false;
  const SolveResult pruned = SearchBestFirst(p.search, with);
  const SolveResult plain = SearchBestFirst(p.search, without);
  EXPECT_EQ(pruned.outcome, SolveOutcome::kUnsolvable);
  EXPECT_EQ(plain.outcome, SolveOutcome::kUnsolvable);
  EXPECT_LT(pruned.states, plain.states);
}

// Two blocks a square apart in a one-wide passage, the cursor unable to get
// between them: each can only be pushed towards the other. Neither is
// frozen, and they are not side by side, so only the search of the pair
// finds them lost; with a way down into the gap they are not.
TEST(NearPairs, FindsTwoBlocksInAPassageThatOnlyMeet) {
  const Position_ shut({"#########", "#.     .#", "#  ###  #", "# @$ $  #", "#  ###  #", "#########"});
  const Position_ open({"#########", "#.     .#", "#  # #  #", "# @$ $  #", "#  ###  #", "#########"});
  const int block = CellIndex(4, 4), cursor = CellIndex(3, 4);
  EXPECT_TRUE(NearPairs(shut.search).Lost(shut.grid, block, cursor, cursor, 1 << 20));
  EXPECT_TRUE(
      NearPairs(shut.search).Lost(shut.grid, CellIndex(6, 4), CellIndex(7, 4), CellIndex(7, 4), 1 << 20));
  EXPECT_FALSE(NearPairs(open.search).Lost(open.grid, block, cursor, cursor, 1 << 20));
  EXPECT_FALSE(FrozenBlocks(shut.search).Deadlocked(shut.grid, block));
  // Without positions allowed, nothing is searched and nothing is lost.
  EXPECT_FALSE(NearPairs(shut.search).Lost(shut.grid, block, cursor, cursor, 0));
  // Three squares apart they are no pair.
  const Position_ far({"##########", "#.      .#", "#  ####  #", "# @$  $  #", "#  ####  #", "##########"});
  EXPECT_FALSE(NearPairs(far.search).Lost(far.grid, block, cursor, cursor, 1 << 20));
}

// Three blocks across a three-wide passage shut at its end, pushed in from
// the open side: no two of them are lost (the cursor gets round through
// the third row), the three are.
TEST(NearPairs, FindsThreeBlocksThatNoTwoOfThemShowLost) {
  const Position_ p({"###########", "#.  .  . #", "#   #######", "#     $  ##", "#    @$  ##", "#     $  ##",
                     "#   #######", "###########"});
  const int middle = CellIndex(7, 5), cursor = CellIndex(6, 5);
  EXPECT_TRUE(NearPairs(p.search).Lost(p.grid, middle, cursor, cursor, 1 << 20));
  EXPECT_FALSE(NearPairs(p.search, false).Lost(p.grid, middle, cursor, cursor, 1 << 20));
  EXPECT_FALSE(NearPairs(p.search, false).Lost(p.grid, CellIndex(7, 4), cursor, cursor, 1 << 20));
}

TEST(Tunnels, AreTheSquaresOfOneWidePassagesThatPartTheLevel) {
  const Position_ shut({"###########", "#   #     #", "#  @      #", "#   #     #", "#   ### ###",
                        "#   #     #", "###########"});
  EXPECT_EQ(shut.search.tunnel[CellIndex(5, 3)], kAcross);   // the door between the left and right rooms
  EXPECT_EQ(shut.search.tunnel[CellIndex(8, 5)], kUpright);  // the passage down to the lower room
  EXPECT_EQ(shut.search.tunnel[CellIndex(3, 3)], 0);
  // With a second way between the left room and the lower one, neither
  // passage parts the level any more.
  const Position_ round({"###########", "#   #     #", "#  @      #", "#   #     #", "#   ### ###",
                         "#         #", "###########"});
  EXPECT_EQ(round.search.tunnel[CellIndex(5, 3)], 0);
  EXPECT_EQ(round.search.tunnel[CellIndex(8, 5)], 0);
  // A target is never a tunnel square: a block may stop there.
  const Position_ target({"###########", "#   #     #", "#  @.     #", "#   #     #", "###########"});
  EXPECT_EQ(target.search.tunnel[CellIndex(5, 3)], 0);
}

// Each kind of pruning on a drawn level where it cuts the search: A* with
// and without it finds the same fewest pushes, and stores more positions
// without it.
struct CutCase {
  const char* name;
  std::vector<std::string> rows;
  bool Pruning::*kind;
  size_t pushes;
  // Another kind left out of both searches: one that finds what this one
  // does in A* (the frozen walls' bound drops what the frozen targets'
  // matching does).
  bool Pruning::*alsoOff = nullptr;
};

class PruningCuts : public testing::TestWithParam<CutCase> {};

TEST_P(PruningCuts, TheSearchWithoutChangingTheFewestPushes) {
  const LevelData level = Picture(GetParam().rows);
  const SearchLevel search(level);
  SearchPlan with, without;
  without.pruning.*GetParam().kind = false;
  if (GetParam().alsoOff) with.pruning.*GetParam().alsoOff = without.pruning.*GetParam().alsoOff = false;
  const SolveResult pruned = SearchBestFirst(search, with);
  const SolveResult plain = SearchBestFirst(search, without);
  ASSERT_EQ(pruned.outcome, SolveOutcome::kSolved);
  ASSERT_EQ(plain.outcome, SolveOutcome::kSolved);
  EXPECT_EQ(pruned.pushes.size(), GetParam().pushes);
  EXPECT_EQ(plain.pushes.size(), GetParam().pushes);
  EXPECT_LT(pruned.states, plain.states);
}

// Blocks held in corners and against each other, and a corral left of the
// bottom-right blocks, both in one room.
const std::vector<std::string> kStoreRoom = {"#########", "#... ####", "#.    $ #", "### # $ #",
                                             "#   #$$ #", "#      @#", "#########"};

INSTANTIATE_TEST_SUITE_P(
    Kinds, PruningCuts,
    testing::Values(CutCase{"DeadSquares",
                            {"########", "#   @  #", "#  #$$ #", "#    $ #", "#.. #$ #", "#..    #",
                             "########"},
                            &Pruning::deadSquares,
                            20},
                    CutCase{"FrozenBlocks", kStoreRoom, &Pruning::frozenBlocks, 24, &Pruning::nearPairs},
                    CutCase{"Corrals", kStoreRoom, &Pruning::corrals, 24},
                    // Blocks frozen in the corners of targets shut others off.
                    CutCase{"FrozenTargets",
                            {"#######", "##+ $ #", "#  #$ #", "# #   #", "# $  .#", "#.$ .##", "#######"},
                            &Pruning::frozenTargets,
                            9,
                            &Pruning::frozenWalls},
                    // Both blocks go through the passage to the right room.
                    CutCase{"Tunnels",
                            {"#############", "#    #####  #", "# $ $      .#", "#  @ ##### .#",
                             "#    #####  #", "#############"},
                            &Pruning::tunnels,
                            17},
                    // A goal room of eight targets: the blocks frozen in
                    // its corners and along its walls are walls for the
                    // others' distances, which raises their bound.
                    CutCase{"FrozenWalls",
                            {"##############", "#            #", "# ##  $#$#$# #", "# $      @$  #",
                             "##$#  $# $## #", "#      #     #", "# ##  ##  #  #", "#  ....#     #",
                             "#  ....      #", "#      #     #", "#      #     #", "##############"},
                            &Pruning::frozenWalls,
                            65},
                    // The left block pushed into the passage would meet
                    // the right one with the cursor shut out between.
                    CutCase{"NearPairs",
                            {"#########", "#.     .#", "#  ###  #", "#@$  $  #", "#  ###  #", "#########"},
                            &Pruning::nearPairs,
                            7}),
    [](const testing::TestParamInfo<CutCase>& param) { return param.param.name; });

// A room of nine targets behind doors, blocks and SpareBlocks around it
// (from the hard suite). The lower bound leads a greedy search to fill the
// targets nearest the doors first, which shuts the rest; spreading the
// search over the feature cells (how many targets are filled in the
// packing order, how many parts the floor falls into) finds a solution in
// a few thousand positions.
TEST(FeatureSearch, SettlesAPackedGoalRoomThatLeadsTheBoundAstray) {
  const LevelData level = Picture({"############", "#          #", "# $# ## #$ #", "#          #",
                                   "##$###$ #$@#", "#   ...#   #", "#   ...$ x #", "#   ...#x# #",
                                   "## ####    #", "#   $ $  $ #", "#   #    # #", "############"});
  const SearchLevel search(level);
  constexpr size_t kPositions = 50000;
  SearchPlan plan;  // the greedy plans without the goal macro
  plan.greedy = true;
  plan.lastBlockLast = false;
  BestFirstSearch byBound(search, plan);
  EXPECT_FALSE(byBound.Run(kPositions)) << "the bound alone is lost for longer";
  plan.packing = true;
  BestFirstSearch byPacking(search, plan);
  EXPECT_FALSE(byPacking.Run(kPositions)) << "so is the bound with the packing order";
  plan.packing = false;
  plan.lastBlockLast = true;
  BestFirstSearch lastFirst(search, plan);
  EXPECT_FALSE(lastFirst.Run(kPositions)) << "and the block pushed last tried first";
  plan.lastBlockLast = false;
  plan.features = true;
  BestFirstSearch byFeatures(search, plan);
  ASSERT_TRUE(byFeatures.Run(kPositions));
  ExpectSolves(level, byFeatures.Result());
}

// A room of twelve targets with a door on each side (from the hard suite).
// The bound alone leads the greedy search to fill it from the doors, which
// shuts its middle; with the goal macro a block that reaches a door also
// goes on at once to the room's next target in the packing order, and the
// room fills from the inside out.
TEST(GoalMacro, FillsAGoalRoomInThePackingOrderWhereTheBoundShutsIt) {
  const LevelData level = Picture({"##############", "#            #", "# ## $$# #$# #", "#        $@$ #",
                                   "##$#  $# $## #", "#      #     #", "# ##  ##  #$ #", "#  ....#   $ #",
                                   "# $....      #", "#  ....#  #$ #", "#      #     #", "##############"});
  const SearchLevel search(level);
  constexpr size_t kPositions = 20000;
  SearchPlan plan;
  plan.greedy = true;
  plan.lastBlockLast = false;
  BestFirstSearch byBound(search, plan);
  EXPECT_FALSE(byBound.Run(kPositions));
  plan.goalMacro = true;
  BestFirstSearch withMacros(search, plan);
  ASSERT_TRUE(withMacros.Run(kPositions));
  ExpectSolves(level, withMacros.Result());
}

// A row of four targets behind two doors (right of it and below its last
// target). The room fills from its far end; a block on a door goes on,
// the cursor walking round it where it must, to the room's next target,
// or not at all when a block stands in its way.
TEST(GoalRooms, TakeABlockFromADoorToTheRoomsNextTarget) {
  const Position_ p({"########", "#....  #", "####   #", "####$ @#", "########"});
  GoalRooms rooms(p.search);
  ASSERT_TRUE(rooms.any());
  const int room = rooms.RoomAtDoor(CellIndex(6, 2));
  ASSERT_GE(room, 0);
  EXPECT_EQ(rooms.RoomAtDoor(CellIndex(5, 3)), room);
  for (const int cell : {CellIndex(7, 2), CellIndex(6, 3), CellIndex(5, 4), CellIndex(2, 2)}) {
    EXPECT_LT(rooms.RoomAtDoor(cell), 0) << cell;
  }
  Grid grid = p.grid;
  EXPECT_EQ(rooms.NextTarget(room, grid), CellIndex(2, 2));
  EXPECT_EQ(rooms.NextTarget(room, grid, 1), CellIndex(3, 2));
  grid[CellIndex(2, 2)] = kCounting;
  EXPECT_EQ(rooms.NextTarget(room, grid), CellIndex(3, 2));
  EXPECT_EQ(rooms.NextTarget(room, grid, 2), CellIndex(5, 2));
  EXPECT_EQ(rooms.NextTarget(room, grid, 3), -1);
  grid[CellIndex(2, 2)] = kOpen;

  // The block pushed up onto the lower door: up once more, then the cursor
  // goes round to its right and pushes it left three times.
  grid[CellIndex(5, 4)] = kOpen;
  grid[CellIndex(5, 3)] = kCounting;
  std::vector<Push> route;
  ASSERT_TRUE(rooms.Route(grid, CellIndex(5, 3), Direction::kUp, CellIndex(2, 2), route));
  const std::vector<std::pair<int, Direction>> expected = {{CellIndex(5, 3), Direction::kUp},
                                                           {CellIndex(5, 2), Direction::kLeft},
                                                           {CellIndex(4, 2), Direction::kLeft},
                                                           {CellIndex(3, 2), Direction::kLeft}};
  ASSERT_EQ(route.size(), expected.size());
  for (size_t i = 0; i < route.size(); ++i) {
    EXPECT_EQ(route[i].block, expected[i].first) << i;
    EXPECT_EQ(route[i].direction, expected[i].second) << i;
  }
  grid[CellIndex(3, 2)] = kCounting;
  EXPECT_FALSE(rooms.Route(grid, CellIndex(5, 3), Direction::kUp, CellIndex(2, 2), route));
}

TEST(GoalRooms, AreOnlyGroupsOfFourTargetsOrMore) {
  const Position_ p({"########", "#... $@#", "########"});
  GoalRooms rooms(p.search);
  EXPECT_FALSE(rooms.any());
  EXPECT_LT(rooms.RoomAtDoor(CellIndex(5, 2)), 0);
}

TEST(FeatureSearch, CountsThePartsTheFloorFallsInto) {
  const struct {
    std::vector<std::string> rows;
    int parts;
  } cases[] = {
      {{"######", "# @  #", "#    #", "######"}, 1},
      // A block parts the corridor; walls and the cursor's own square do not.
      {{"#########", "# @ $   #", "#########"}, 2},
      {{"#########", "# @ $ $ #", "#########"}, 3},
      // Floor that touches only at a corner is two parts.
      {{"#####", "#@###", "### #", "#####"}, 2},
      // Negative values are walked on; a SpareBlock parts like a block.
      {{"########", "#@-x - #", "########"}, 2},
  };
  for (const auto& c : cases) {
    const Position_ p(c.rows);
    WalkMap walk;
    WalkMap::Rows rows = p.search.baseWalk;
    walk.Assign(rows);
    for (int slot = 0; slot < p.search.objects; ++slot) walk.Set(p.search.initial[slot], false);
    EXPECT_EQ(walk.CountRegions(), c.parts) << c.rows[1];
  }
}

// A goal room of nine targets behind doors (the feature search's room
// without its SpareBlocks). A* from the start wanders among the ways into
// the room for thousands of positions; backwards from the packed room the
// bound (the pushes from the start's squares) leads almost straight to the
// start: the same fewest pushes in a tenth of the positions, and none
// fewer.
TEST(PullSearch, ProvesAPackedGoalRoomInATenthOfTheForwardPositions) {
  const LevelData level = Picture({"############", "#          #", "# $# ## #$ #", "#          #",
                                   "##$###$ #$@#", "#   ...#   #", "#   ...$   #", "#   ...# # #",
                                   "## ####    #", "#   $ $  $ #", "#   #    # #", "############"});
  const SearchLevel search(level);
  ASSERT_TRUE(PullSearch::Suits(search));
  const SolveResult forward = SearchBestFirst(search, SearchPlan{});
  PullSearch backward(search, {0, size_t{1} << 30, {}, 0});
  ASSERT_TRUE(backward.Run(SIZE_MAX));
  const SolveResult pulled = backward.Result();
  ExpectSolves(level, pulled);
  ASSERT_EQ(forward.outcome, SolveOutcome::kSolved);
  EXPECT_EQ(pulled.pushes.size(), forward.pushes.size());
  EXPECT_LT(pulled.expanded * 8, forward.expanded);
  PullSearch fewer(search, {forward.pushes.size(), size_t{1} << 30, {}, 0});
  ASSERT_TRUE(fewer.Run(SIZE_MAX));
  EXPECT_EQ(fewer.Result().outcome, SolveOutcome::kUnsolvable);
}

// It suits a level where every counting block is needed and at most two
// objects do not count (the solved level is a position for each way of
// placing them), whose start is not on a square greater than 0.
TEST(PullSearch, SuitsEveryBlockNeededFewOthersAndAWholeStart) {
  for (const char* row : {"#. $  @#", "#. $x @#", "#. $xo@#"}) {
    EXPECT_TRUE(PullSearch::Suits(Position_({"########", row, "########"}).search)) << row;
  }
  for (const char* row : {"#. $$ @#", "#.$xxo@#", "#. $  =#"}) {
    EXPECT_FALSE(PullSearch::Suits(Position_({"########", row, "########"}).search)) << row;
  }
}

// A block that stands on its target in a corner from the start never
// moves: the solved level has it there, on a square no block can be pushed
// onto, and the search backwards must count it as standing where it
// started (it once found no solved position to start from, and said there
// was no solution). A SpareBlock frozen off the targets likewise.
TEST(PullSearch, KeepsObjectsThatNeverMoveWhereTheyStarted) {
  for (const std::vector<std::string>& rows :
       {std::vector<std::string>{"#######", "#*  . #", "#  $  #", "#    @#", "#######"},
        std::vector<std::string>{"#######", "#x  . #", "#  $  #", "#    @#", "#######"}}) {
    const Position_ p(rows);
    ASSERT_TRUE(PullSearch::Suits(p.search)) << rows[1];
    PullSearch backward(p.search, {0, size_t{1} << 30, {}, 0});
    ASSERT_TRUE(backward.Run(SIZE_MAX));
    const SolveResult pulled = backward.Result();
    ExpectSolves(p.level, pulled);
    EXPECT_EQ(pulled.pushes.size(), SolveBreadthFirst(p.level).pushes.size()) << rows[1];
  }
}

}  // namespace
}  // namespace pw
