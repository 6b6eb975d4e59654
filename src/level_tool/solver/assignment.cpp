#include "level_tool/solver/assignment.h"

#include <algorithm>
#include <limits>

namespace pw {
namespace {

constexpr int64_t kHuge = std::numeric_limits<int64_t>::max() / 4;

}  // namespace

Assignment::Assignment(int rows, int columns)
    : rows_(rows), columns_(columns), least_(columns + 1), way_(columns + 1), used_(columns + 1) {
  for (State* s : {&solved_, &scratch_}) {
    s->rowPotential.assign(rows + 1, 0);
    s->columnPotential.assign(columns + 1, 0);
    s->rowOf.assign(columns + 1, 0);
  }
}

// Grows a tree of tight edges from a free row until it reaches a free
// column, lowering the potentials by the least slack on each round, then
// flips the path. Keeps every slack at least 0 and the matched ones 0.
void Assignment::Augment(State& s, int row) {
  s.rowOf[0] = row;
  int column = 0;
  std::fill(least_.begin(), least_.end(), kHuge);
  std::fill(used_.begin(), used_.end(), false);
  do {
    used_[column] = true;
    const int from = s.rowOf[column];
    const int* cost = s.costs.data() + static_cast<size_t>(from - 1) * columns_;
    int64_t delta = kHuge;
    int nextColumn = 0;
    for (int j = 1; j <= columns_; ++j) {
      if (used_[j]) continue;
      const int64_t slack = cost[j - 1] - s.rowPotential[from] - s.columnPotential[j];
      if (slack < least_[j]) least_[j] = slack, way_[j] = column;
      if (least_[j] < delta) delta = least_[j], nextColumn = j;
    }
    for (int j = 0; j <= columns_; ++j) {
      if (used_[j]) {
        s.rowPotential[s.rowOf[j]] += delta;
        s.columnPotential[j] -= delta;
      } else {
        least_[j] -= delta;
      }
    }
    column = nextColumn;
  } while (s.rowOf[column] != 0);
  do {
    const int previous = way_[column];
    s.rowOf[column] = s.rowOf[previous];
    column = previous;
  } while (column != 0);
}

int Assignment::Total(const State& s) const {
  int total = 0;
  for (int j = 1; j <= columns_; ++j) {
    if (s.rowOf[j] != 0)
      total = std::min(kNever, total + s.costs[static_cast<size_t>(s.rowOf[j] - 1) * columns_ + j - 1]);
  }
  return total;
}

int Assignment::Solve(const std::vector<int>& costs, std::vector<int>& targetOf) {
  solved_.costs = costs;
  std::fill(solved_.rowPotential.begin(), solved_.rowPotential.end(), 0);
  std::fill(solved_.columnPotential.begin(), solved_.columnPotential.end(), 0);
  std::fill(solved_.rowOf.begin(), solved_.rowOf.end(), 0);
  for (int row = 1; row <= rows_; ++row) Augment(solved_, row);
  targetOf.assign(columns_, -1);
  for (int j = 1; j <= columns_; ++j) targetOf[j - 1] = solved_.rowOf[j] - 1;
  return Total(solved_);
}

// With the column's row set free and the column's potential lowered until
// no slack of it is negative, the old solution lacks one matched pair and
// one path puts it right.
int Assignment::Resolve(int column, const int* columnCosts) {
  scratch_ = solved_;
  const int j = column + 1;
  int64_t potential = kHuge;
  for (int i = 0; i < rows_; ++i) {
    scratch_.costs[static_cast<size_t>(i) * columns_ + column] = columnCosts[i];
    potential = std::min(potential, columnCosts[i] - scratch_.rowPotential[i + 1]);
  }
  scratch_.columnPotential[j] = potential;
  const int row = scratch_.rowOf[j];
  scratch_.rowOf[j] = 0;
  if (row != 0) Augment(scratch_, row);
  return Total(scratch_);
}

}  // namespace pw
