#pragma once

#include <cstdint>
#include <vector>

namespace pw {

// The cheapest way to give every target its own block: a minimum-cost
// assignment of targets (rows) to blocks (columns, at least as many),
// solved by shortest augmenting paths with potentials (the Hungarian
// method), in time rows x rows x columns.
class Assignment {
 public:
  // A cost at least this large means "never": a sum that reaches it has
  // no assignment with finite costs.
  static constexpr int kNever = 10'000'000;

  Assignment(int rows, int columns);

  // The cost of entry (row, column) is costs[row * columns + column];
  // returns the least total cost (kNever when it needs a "never"), and
  // fills targetOf with the row given to each column, -1 for a column left
  // over. The solution is kept for Resolve.
  int Solve(const std::vector<int>& costs, std::vector<int>& targetOf);
  // The same total, for a caller that needs only the cost: it starts from
  // the cheapest entry of each row and column and pairs what it can at
  // once, so which of several cheapest ways it keeps for Resolve is not
  // the one Solve would.
  int Cheapest(const std::vector<int>& costs);

  // The least total cost when one column of the last Solve's costs is
  // replaced by `columnCosts` (one per row), found from the kept solution
  // by a single augmenting path, in time rows x columns. Only for as many
  // rows as columns.
  int Resolve(int column, const int* columnCosts);

 private:
  struct State {
    std::vector<int64_t> rowPotential, columnPotential;  // indexed from 1
    std::vector<int> rowOf;                              // indexed from 1; 0 a free column
  };
  void Augment(State& s, int row);
  int Total(const State& s) const;

  int rows_, columns_;
  std::vector<int> costs_;  // the last Solve's or Cheapest's, for Resolve
  State solved_, scratch_;
  std::vector<int64_t> least_, joined_;
  std::vector<int> way_, taken_, saved_;
  std::vector<char> paired_;  // Cheapest: the rows paired at once, from 1
};

}  // namespace pw
