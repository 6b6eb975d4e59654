/*
 * Writes a level as text and reads such text back as numbers. ItemReader splits the bytes into
 * items through a buffer that Peek refills, and feeds each item's bytes to a fresh NumberScanner.
 * The scanner collects digits and a power of ten, and converts them only when Value is called.
 */
#include "board/level_file.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "platform/error.h"
#include "platform/number_text.h"

namespace pw {
namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr int kStartColumn = 14;
constexpr long long kScaleLimit = 1000000;  // far beyond the float range

std::string ValueLine(float value) {
  return NumberText(value) + " " + kLineEnd;
}

// Clamping after each step keeps the next multiplication by ten far from overflow, however many
// digits arrive.
long long Saturated(long long value) {
  return value > kScaleLimit ? kScaleLimit : value < -kScaleLimit ? -kScaleLimit : value;
}

}  // namespace

// The edge is replaced only in the text, so a target mark on an edge square is written as Wall
// under kAsWall while the board keeps it.
std::string FormatLevelFile(float startX, float startY, const Board& board, Edge edge) {
  std::string text = NumberText(startX) + " ";
  // Pads to the next multiple of 14: 3 characters get 11 spaces, and exactly 14 get 14 more, so a
  // gap always remains.
  text.append(kStartColumn - text.size() % kStartColumn, ' ');
  text += NumberText(startY) + " " + kLineEnd;
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) {
      // Behaviour: Edge saved as wall
      text += ValueLine(edge == Edge::kAsWall && IsFieldEdge(x, y) ? kWall : board.At(x, y));
    }
    text += kLineEnd;
  }
  return text;
}

// Returns the same byte until Advance is called. Advance only after a result of 0 or more;
// otherwise position_ would pass length_ and the refill test would miss.
int ItemReader::Peek() {
  if (position_ == length_) {
    // Behaviour: Level files end at 64 KiB
    if (ended_ || taken_ == kLevelFileBound) return -1;
    length_ = file_.Read(buffer_, std::min(sizeof buffer_, kLevelFileBound - taken_));
    taken_ += length_;
    position_ = 0;
    if (length_ == 0) {
      ended_ = true;
      return -1;
    }
  }
  const auto ch = static_cast<unsigned char>(buffer_[position_]);
  if (ch == 26) {  // Ctrl-Z ends the data for good
    ended_ = true;
    // Emptying the buffer sends later calls to the refill branch, where ended_ gives -1 again.
    position_ = length_ = 0;
    return -1;
  }
  return ch;
}

void ItemReader::SkipSpaces() {
  while (Peek() == ' ') Advance();
}

// Behaviour: Reader leniency
void ItemReader::ConsumeLineEnd() {
  // CR LF counts as one line end; taken as two, it would add an empty item after each line.
  const int ch = Peek();
  if (ch == '\n') {
    Advance();
  } else if (ch == '\r') {
    Advance();
    if (Peek() == '\n') Advance();
  }
}

float ItemReader::ReadItem() {
  SkipSpaces();
  int ch = Peek();
  if (ch < 0) Raise(kInputPastEnd);
  if (ch == '\r' || ch == '\n') {
    ConsumeLineEnd();
    return 0;
  }
  if (ch == ',') {
    Advance();
    return 0;
  }
  NumberScanner number;
  while ((ch = Peek()) >= 0 && ch != ' ' && ch != ',' && ch != '\r' && ch != '\n') {
    Advance();
    if (ch != 0) number.Feed(static_cast<unsigned char>(ch));
  }
  // One separator belongs to the item before it. In "5 , 6" the comma is taken with the 5; left
  // behind, it would read as an extra 0.
  if (ch == ',') {
    Advance();
  } else {
    SkipSpaces();
    if (Peek() == ',') {
      Advance();
    } else {
      ConsumeLineEnd();
    }
  }
  return number.Value();
}

void NumberScanner::AddDigit(char digit, bool fraction) {
  anyDigit_ = true;
  // Leading zeros are not kept, but those after the point still count: "0.05" gives digits "5" and
  // scale -2.
  if (digits_.empty() && digit == '0') {
    if (fraction) scale_ = Saturated(scale_ - 1);
    return;
  }
  if (digits_.size() < kKeptDigits) {
    digits_.push_back(digit);
    if (fraction) scale_ = Saturated(scale_ - 1);
  } else {
    droppedNonZero_ = droppedNonZero_ || digit != '0';
    // A dropped whole digit still makes the number ten times larger; a dropped fraction digit
    // changes no scale.
    if (!fraction) scale_ = Saturated(scale_ + 1);
  }
}

void NumberScanner::Feed(unsigned char ch) {
  const bool digit = ch >= '0' && ch <= '9';
  // Behaviour: Reader leniency
  const bool exponentLetter = ch == 'E' || ch == 'e' || ch == 'D' || ch == 'd';
  switch (state_) {
    case State::kStart:
      if (ch == '+' || ch == '-') {
        negative_ = ch == '-';
        state_ = State::kSign;
        return;
      }
      [[fallthrough]];
    case State::kSign:
    case State::kWhole:
      if (digit) {
        AddDigit(static_cast<char>(ch), false);
        state_ = State::kWhole;
      } else if (ch == '.') {
        state_ = State::kFraction;
      } else if (exponentLetter && anyDigit_) {
        state_ = State::kExponentStart;
      } else {
        // Stopping keeps what was read so far, so "12abc" gives 12.
        state_ = State::kStopped;
      }
      return;
    case State::kFraction:
      if (digit) {
        AddDigit(static_cast<char>(ch), true);
      } else if (exponentLetter && anyDigit_) {
        state_ = State::kExponentStart;
      } else {
        state_ = State::kStopped;
      }
      return;
    case State::kExponentStart:
      if (ch == '+' || ch == '-') {
        exponentNegative_ = ch == '-';
        state_ = State::kExponentSign;
        return;
      }
      [[fallthrough]];
    case State::kExponentSign:
    case State::kExponentDigits:
      if (digit) {
        exponent_ = Saturated(exponent_ * 10 + (ch - '0'));
        state_ = State::kExponentDigits;
      } else {
        state_ = State::kStopped;
      }
      return;
    case State::kStopped: return;
  }
}

// "1.5E3" has digits "15", scale -1 and exponent 3, so it converts "15e2" to 1500. The text has no
// decimal point, so strtof does not depend on the locale's.
float NumberScanner::Value() const {
  if (digits_.empty()) return 0;  // no digits, or only zeros
  // exponent_ stays 0 unless exponent digits were read.
  long long power = Saturated(scale_ + (exponentNegative_ ? -exponent_ : exponent_));
  std::string text = negative_ ? "-" : "";
  text += digits_;
  if (droppedNonZero_) {
    text += '1';  // keeps the rounding of the dropped digits' direction
    // The added digit makes the number ten times longer, which this balances.
    --power;
  }
  text += "e" + std::to_string(power);
  const float value = std::strtof(text.c_str(), nullptr);
  // Behaviour: Reader leniency
  if (std::isinf(value)) return value < 0 ? -FLT_MAX : FLT_MAX;
  return value;
}

}  // namespace pw
