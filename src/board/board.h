#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "platform/numbers.h"

namespace pw {

// Cell codes; a square may hold any other number a level file brings.
inline constexpr float kEmpty = 0;
inline constexpr float kWall = 1;
inline constexpr float kBlock = 2;
inline constexpr float kTargetMark = 3;
inline constexpr float kSpareBlock = 4;

// The field is 1..20 in both directions; the margin (index 0 or 21) holds
// Empty for the whole run so that one square beyond the field can be read.
inline constexpr int kFieldSize = 20;
inline constexpr int kBoardSize = kFieldSize + 2;

inline bool IsFieldEdge(int x, int y) {
  return x == 1 || x == kFieldSize || y == 1 || y == kFieldSize;
}

// 22 x 22 numbers, first index x (column), second y (row).
class Board {
 public:
  Board() { cells_.fill(0); }

  // Board value at (x, y); indices are rounded halves to even. Callers keep
  // them within 0..21.
  float& At(float x, float y) { return cells_[Index(x, y)]; }
  float At(float x, float y) const { return cells_[Index(x, y)]; }
  float& At(int x, int y) { return cells_[static_cast<size_t>(x) * kBoardSize + y]; }
  float At(int x, int y) const { return cells_[static_cast<size_t>(x) * kBoardSize + y]; }

  bool operator==(const Board&) const = default;

 private:
  static size_t Index(float x, float y) {
    return static_cast<size_t>(RoundToInt(x)) * kBoardSize + static_cast<size_t>(RoundToInt(y));
  }
  std::array<float, kBoardSize * kBoardSize> cells_;
};

// The target squares: an x list and a y list filled from entry 1 on and
// closed by an entry whose x is -1. Entry 0 is never written. The list grows
// as far as a level needs instead of overflowing its classic 21 entries.
class TargetList {
 public:
  struct Entry {
    float x;
    float y;
    bool operator==(const Entry&) const = default;
  };

  TargetList() : entries_(kClassicEntries, Entry{0, 0}) {}

  // Adds an entry behind the last one written; AddTarget(-1, -1) closes the
  // list and lets the next load start again at entry 1.
  void AddTarget(float x, float y);

  // Calls visit(x, y) for every target: from entry 1 up to the first entry
  // whose x is -1 or 0.
  template <class Visit>
  void Walk(Visit&& visit) const {
    for (size_t i = 1; i < entries_.size(); ++i) {
      const Entry& e = entries_[i];
      if (e.x == -1 || e.x == 0) return;
      visit(e.x, e.y);
    }
  }

  // The targets as a walk finds them.
  std::vector<Entry> Targets() const;
  const std::vector<Entry>& entries() const { return entries_; }
  float count() const { return count_; }

 private:
  static constexpr size_t kClassicEntries = 21;
  std::vector<Entry> entries_;
  float count_ = 0;
};

}  // namespace pw
