/*
 * Checks the order in which the squares of a board are revealed, and the painting that follows it.
 * The first two tests treat RevealOrder as plain data and pin its length, repeats and ring starts.
 * The last one runs RevealBoard on a headless platform whose backend samples the screen at each
 * step, then compares the final picture with a board painted directly.
 */
#include "display/reveal.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "display/cells.h"
#include "platform/headless/headless_backend.h"

namespace pw {
namespace {

TEST(RevealOrder, Paints473SquaresIn441PlacesInTheFixedRingOrder) {
  const std::vector<Square>& order = RevealOrder();
  ASSERT_EQ(order.size(), 473u);
  std::map<std::pair<int, int>, int> times;
  for (const Square& s : order) ++times[{s.x, s.y}];
  EXPECT_EQ(times.size(), 441u);
  std::set<std::pair<int, int>> repeated;
  for (const auto& [square, count] : times) {
    if (count > 1) repeated.insert(square);
  }
  // This square and the three kinds below make 31 repeated squares. With (10, 10) painted three
  // times, that is 32 extra paintings, which matches 473 - 441.
  std::set<std::pair<int, int>> expectedRepeats = {{11, 10}};
  for (int k = 1; k <= 10; ++k) {
    expectedRepeats.insert({k, k});
    expectedRepeats.insert({k, k - 1});
    expectedRepeats.insert({21 - k, k - 1});
  }
  EXPECT_EQ(repeated, expectedRepeats);
  EXPECT_EQ((times[{10, 10}]), 3) << "once by ring 11, twice by ring 10";
  EXPECT_EQ(order.front(), (Square{1, 21}));
  EXPECT_EQ(order[21], (Square{1, 1})) << "the second square of ring 20's left run";
  EXPECT_EQ(order[470], (Square{11, 10}));
  EXPECT_EQ(order[471], (Square{10, 10}));
  EXPECT_EQ(order[472], (Square{10, 10}));
  for (int x = 1; x <= 20; ++x) {
    for (int y = 1; y <= 20; ++y) EXPECT_TRUE((times.count({x, y}))) << x << "," << y;
  }
  for (const auto& [square, count] : times) {
    const auto [x, y] = square;
    const bool field = x >= 1 && x <= 20 && y >= 1 && y <= 20;
    // The 400 field squares and at most 20 squares on row 21 leave at least 21 of the 441 places
    // for row 0, hence no lower bound on x there.
    const bool border = (y == 0 && x <= 20) || (y == 21 && x >= 1 && x <= 20);
    EXPECT_TRUE(field || border) << x << "," << y;
  }
}

TEST(RevealOrder, EachRingPaintsEightFewerSquares) {
  // Ring 20 starts the order; ring r has 83 - 8 (20 - r) squares, ring 10 three.
  const std::vector<Square>& order = RevealOrder();
  size_t at = 0;
  for (int r = 20; r >= 11; --r) {
    // Ring 20 has 83 squares and ring 11 has 11; the ten rings add up to 470, which leaves three
    // of the 473 for ring 10.
    const size_t count = 83 - 8 * static_cast<size_t>(20 - r);
    EXPECT_EQ(order[at], (Square{21 - r, r + 1})) << "ring " << r << " starts its bottom run";
    at += count;
  }
  EXPECT_EQ(order.size() - at, 3u);
}

// A backend that records the screen at every pacing step.
class PacingRecorder : public HeadlessBackend {
 public:
  PacingRecorder() : HeadlessBackend({}, {}) {}
  // Only records and never waits. Pixel (30, 30) is the centre of square (1, 1), and the set of
  // totals would gain a second member if the total changed on the way.
  void PaceDrawing(Framebuffer& screen, int done, int total) override {
    steps.push_back(done);
    totals.insert(total);
    centres.push_back(screen.Get(30, 30));
  }
  std::vector<int> steps;
  std::set<int> totals;
  std::vector<int> centres;
};

TEST(RevealBoard, PaintsTheBoardSquareBySquareWithAPacingStepEach) {
  PacingRecorder backend;
  PosixFileSystem files(".");
  Platform platform(backend, files);
  Board board;
  for (int x = 1; x <= 20; ++x) {
    // Codes run from 0 to 4 and differ between neighbours, so a swapped square shows; square (1,
    // 1) gets 2.
    for (int y = 1; y <= 20; ++y) board.At(x, y) = static_cast<float>((x + y) % 5);
  }
  RevealBoard(platform, board);
  ASSERT_EQ(backend.steps.size(), 473u);
  for (int i = 0; i < 473; ++i) ASSERT_EQ(backend.steps[i], i + 1);
  EXPECT_EQ(backend.totals, std::set<int>{473});
  // Square (1, 1), centre (30, 30), is painted at step 22 and not before.
  EXPECT_EQ(backend.centres[20], 0);
  EXPECT_EQ(backend.centres[21], 2);

  // Each field square is painted once here, so the repeats and the border squares of the reveal
  // must leave no trace in the picture.
  Screen expected;
  for (int x = 1; x <= 20; ++x) {
    for (int y = 1; y <= 20; ++y) PaintSquare(expected, board, static_cast<float>(x), static_cast<float>(y));
  }
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(platform.screen().pixels().Get(x, y), expected.pixels().Get(x, y)) << x << "," << y;
    }
  }
  for (int i = 20; i <= 420; i += 20) {
    for (int j = 20; j <= 420; ++j) {
      ASSERT_EQ(platform.screen().ReadPoint(i, j), 0) << "seam column " << i;
      ASSERT_EQ(platform.screen().ReadPoint(j, i), 0) << "seam row " << i;
    }
  }
}

}  // namespace
}  // namespace pw
