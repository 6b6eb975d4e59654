#include "level_tool/solver/assignment.h"

#include <algorithm>
#include <limits>

namespace pw {
namespace {

constexpr int64_t kHuge = std::numeric_limits<int64_t>::max() / 4;

}  // namespace

Assignment::Assignment(int rows, int columns)
    : rows_(rows), columns_(columns), least_(columns + 1), joined_(columns + 1), way_(columns + 1) {
  taken_.reserve(columns + 1);
  saved_.resize(rows);
  paired_.resize(rows + 1);
  for (State* s : {&solved_, &scratch_}) {
    s->rowPotential.assign(rows + 1, 0);
    s->columnPotential.assign(columns + 1, 0);
    s->rowOf.assign(columns + 1, 0);
  }
}

// Grows a tree of tight edges from a free row until it reaches a free
// column, lowering the potentials by the least slack on each round, then
// flips the path. Keeps every slack at least 0 and the matched ones 0.
//
// The rounds' lowerings are not applied as they come: `lowered` sums them,
// least_ holds each column's least slack plus the sum at the time it was
// found, and a column taken into the tree remembers the sum it joined at,
// so that its potentials take what came after once the path is found. The
// columns are looked at in order, so ties go as they always have.
void Assignment::Augment(State& s, int row) {
  s.rowOf[0] = row;
  int at = 0;
  int64_t lowered = 0;
  std::fill(least_.begin(), least_.end(), kHuge);
  std::fill(joined_.begin(), joined_.end(), -1);
  int64_t* const rowPotential = s.rowPotential.data();
  int64_t* const columnPotential = s.columnPotential.data();
  int64_t* const least = least_.data();
  int64_t* const joined = joined_.data();
  int* const way = way_.data();
  taken_.clear();
  do {
    joined[at] = lowered;
    taken_.push_back(at);
    const int from = s.rowOf[at];
    const int* cost = costs_.data() + static_cast<size_t>(from - 1) * columns_;
    const int64_t base = lowered - rowPotential[from];
    int64_t best = kHuge;
    int nextColumn = 0;
    for (int j = 1; j <= columns_; ++j) {
      if (joined[j] >= 0) continue;
      const int64_t slack = cost[j - 1] + base - columnPotential[j];
      if (slack < least[j]) least[j] = slack, way[j] = at;
      if (least[j] < best) best = least[j], nextColumn = j;
    }
    lowered = best;
    at = nextColumn;
  } while (s.rowOf[at] != 0);
  for (const int j : taken_) {
    const int64_t after = lowered - joined[j];
    rowPotential[s.rowOf[j]] += after;
    columnPotential[j] -= after;
  }
  do {
    const int previous = way[at];
    s.rowOf[at] = s.rowOf[previous];
    at = previous;
  } while (at != 0);
}

int Assignment::Total(const State& s) const {
  int total = 0;
  for (int j = 1; j <= columns_; ++j) {
    if (s.rowOf[j] != 0)
      total = std::min(kNever, total + costs_[static_cast<size_t>(s.rowOf[j] - 1) * columns_ + j - 1]);
  }
  return total;
}

int Assignment::Solve(const std::vector<int>& costs, std::vector<int>& targetOf) {
  costs_ = costs;
  std::fill(solved_.rowPotential.begin(), solved_.rowPotential.end(), 0);
  std::fill(solved_.columnPotential.begin(), solved_.columnPotential.end(), 0);
  std::fill(solved_.rowOf.begin(), solved_.rowOf.end(), 0);
  for (int row = 1; row <= rows_; ++row) Augment(solved_, row);
  targetOf.assign(columns_, -1);
  for (int j = 1; j <= columns_; ++j) targetOf[j - 1] = solved_.rowOf[j] - 1;
  return Total(solved_);
}

int Assignment::Cheapest(const std::vector<int>& costs) {
  costs_ = costs;
  std::fill(solved_.rowOf.begin(), solved_.rowOf.end(), 0);
  // Potentials that leave every slack at least 0 and many at 0: each
  // row's least cost, then each column's least slack left. (With more
  // columns than rows a column left over must keep its potential at 0,
  // as the paths keep it, or the total found may not be the least.)
  for (int i = 1; i <= rows_; ++i) {
    const int* cost = costs_.data() + static_cast<size_t>(i - 1) * columns_;
    solved_.rowPotential[i] = *std::min_element(cost, cost + columns_);
  }
  std::fill(solved_.columnPotential.begin(), solved_.columnPotential.end(), 0);
  if (rows_ == columns_) {
    for (int j = 1; j <= columns_; ++j) {
      int64_t least = kHuge;
      for (int i = 1; i <= rows_; ++i)
        least =
            std::min(least, costs_[static_cast<size_t>(i - 1) * columns_ + j - 1] - solved_.rowPotential[i]);
      solved_.columnPotential[j] = least;
    }
  }
  // Rows paired with a free column of slack 0 need no path; the others
  // each find one.
  for (int i = 1; i <= rows_; ++i) {
    const int* cost = costs_.data() + static_cast<size_t>(i - 1) * columns_;
    int paired = 0;
    for (int j = 1; j <= columns_ && paired == 0; ++j) {
      if (solved_.rowOf[j] == 0 && cost[j - 1] - solved_.rowPotential[i] - solved_.columnPotential[j] == 0)
        paired = j;
    }
    if (paired != 0) solved_.rowOf[paired] = i;
  }
  std::fill(paired_.begin(), paired_.end(), 0);
  for (int j = 1; j <= columns_; ++j) paired_[solved_.rowOf[j]] = 1;
  for (int i = 1; i <= rows_; ++i) {
    if (paired_[i] == 0) Augment(solved_, i);
  }
  return Total(solved_);
}

// With the column's row set free and the column's potential lowered until
// no slack of it is negative, the old solution lacks one matched pair and
// one path puts it right. The last Solve's costs and solution are put back
// afterwards, for the next column to mend its own from.
int Assignment::Resolve(int column, const int* columnCosts) {
  scratch_.rowPotential = solved_.rowPotential;
  scratch_.columnPotential = solved_.columnPotential;
  scratch_.rowOf = solved_.rowOf;
  const int j = column + 1;
  int64_t potential = kHuge;
  for (int i = 0; i < rows_; ++i) {
    int& cost = costs_[static_cast<size_t>(i) * columns_ + column];
    saved_[i] = cost;
    cost = columnCosts[i];
    potential = std::min(potential, columnCosts[i] - scratch_.rowPotential[i + 1]);
  }
  scratch_.columnPotential[j] = potential;
  const int row = scratch_.rowOf[j];
  scratch_.rowOf[j] = 0;
  if (row != 0) Augment(scratch_, row);
  const int total = Total(scratch_);
  for (int i = 0; i < rows_; ++i) costs_[static_cast<size_t>(i) * columns_ + column] = saved_[i];
  return total;
}

}  // namespace pw
