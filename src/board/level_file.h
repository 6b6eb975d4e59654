#pragma once

#include <cstddef>
#include <string>

#include "board/board.h"
#include "platform/file_system.h"

namespace pw {

// A level file: line 1 the start position, then for x = 1..20 the values of
// (x, 1)..(x, 20), one per line, and an empty separator line; CR LF line
// ends; every number as its number text and one space. docs/level-format.md
// describes the format.

inline constexpr int kLevelFileItems = 2 + kFieldSize * (kFieldSize + 1);

// The most bytes the reader takes from a level file: some thirty times the
// 2060 bytes of a saved level. The data ends there as at the end of the
// file, so a level whose items lie within the bound reads as ever (the text
// after its last item is never read) and one that needs bytes past it
// fails as a file cut short (62), after at most this many bytes read.
inline constexpr size_t kLevelFileBound = 64 * 1024;

// How the writer takes the field edge: as Wall, as the game's save always
// writes it, or as the board holds it (a file the game reads as it is,
// for a level that lies on its edge).
enum class Edge { kAsWall, kAsOnBoard };

// The text of a level file: the start position, then the field with its
// edge written as `edge` says. The caller marks the targets on the Board
// first.
std::string FormatLevelFile(float startX, float startY, const Board& board, Edge edge = Edge::kAsWall);

// Reads a level file item by item. Items are separated by spaces, commas
// and line ends (CR LF, a lone CR or a lone LF); an empty item reads 0; NUL
// bytes are dropped; the data ends at the end of the file, at the first
// Ctrl-Z or after kLevelFileBound bytes.
class ItemReader {
 public:
  explicit ItemReader(InputFile& file) : file_(file) {}
  ItemReader(const ItemReader&) = delete;
  ItemReader& operator=(const ItemReader&) = delete;

  // The next item's number; text that is no number reads 0. Raises 62 when
  // no data is left.
  float ReadItem();

 private:
  int Peek();  // the next byte, or -1 at the end of the data
  void Advance() { ++position_; }
  void SkipSpaces();
  void ConsumeLineEnd();

  InputFile& file_;
  char buffer_[4096];
  size_t position_ = 0;
  size_t length_ = 0;
  size_t taken_ = 0;  // bytes read from the file so far
  bool ended_ = false;
};

// The number at the start of an item's text: an optional sign, digits with
// an optional point, an optional exponent ("E", "D", "e" or "d", optional
// sign, digits). The scan stops at the first byte that does not fit; a text
// without digits gives 0. Values beyond the single-precision range saturate
// to +-3.402823E+38; values too small for it give 0.
class NumberScanner {
 public:
  void Feed(unsigned char ch);
  float Value() const;

 private:
  enum class State {
    kStart,
    kSign,
    kWhole,
    kFraction,
    kExponentStart,
    kExponentSign,
    kExponentDigits,
    kStopped
  };
  static constexpr size_t kKeptDigits = 200;

  void AddDigit(char digit, bool fraction);

  State state_ = State::kStart;
  bool negative_ = false;
  bool anyDigit_ = false;
  std::string digits_;  // significant digits, leading zeros dropped
  bool droppedNonZero_ = false;
  long long scale_ = 0;  // value = digits_ x 10^scale_
  bool exponentNegative_ = false;
  long long exponent_ = 0;
};

}  // namespace pw
