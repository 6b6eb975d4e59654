/*
 * Builds the phrases that messages are put together from, with ContentText falling back on
 * ValueText for a value it has no name for.
 */
#include "level_tool/core/describe.h"

#include "board/board.h"
#include "platform/number_text.h"

namespace pw {

std::string SquareText(int x, int y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

std::string ValueText(float value) {
  const std::string text = NumberText(value);
  return text[0] == ' ' ? text.substr(1) : text;
}

std::string ContentText(float value) {
  // The comparisons are exact, so a value merely close to kBlock is shown as its number.
  if (value == kEmpty) return "Empty";
  if (value == kWall) return "a Wall";
  if (value == kBlock) return "a Block";
  if (value == kTargetMark) return "a TargetMark";
  if (value == kSpareBlock) return "a SpareBlock";
  return "the value " + ValueText(value);
}

std::string CountText(size_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace pw
