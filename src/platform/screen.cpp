/*
 * Game coordinates are rounded into 64-bit points, colours become palette indexes, and drawing and
 * text both end as pixels in the one framebuffer. Printed numbers go through PrintText, which
 * decides whether an item starts on a new row, then hands each byte to PutCharacter for wrapping
 * and PaintGlyph for its pixels. Ending a line may scroll the window. Since no separate store of
 * characters exists, a scroll carries drawings along with the text, and text overwrites drawings
 * beneath it.
 */
#include "platform/screen.h"

#include <algorithm>
#include <cstdlib>

#include "platform/error.h"
#include "platform/font.h"
#include "platform/number_text.h"
#include "platform/numbers.h"

namespace pw {
namespace {

// Rounded pixel coordinates of an operation, widened so that arithmetic on
// saturated values cannot overflow.
struct Point {
  int64_t x;
  int64_t y;
};

Point Pixel(float x, float y) {
  return {RoundToInt(x), RoundToInt(y)};
}

}  // namespace

// The scroll count is left alone, so it keeps rising across a clear and differences between two
// readings stay valid.
void Screen::Clear() {
  pixels_.Fill(0);
  row_ = 1;
  column_ = 1;
}

// The error term decides at each pixel whether x, y or both move on. From (0,0) to (3,1) it starts
// at 3 - 1 = 2, and the pixels set are (0,0), (1,0), (2,1) and (3,1).
void Screen::DrawLine(float x1, float y1, float x2, float y2, float colour) {
  const auto index = static_cast<uint8_t>(PaletteIndex(colour));
  Point a = Pixel(x1, y1);
  const Point b = Pixel(x2, y2);
  // Bresenham; exact for the horizontal, vertical and 45-degree lines the
  // game draws.
  const int64_t dx = std::llabs(b.x - a.x);
  const int64_t dy = -std::llabs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1;
  const int sy = a.y < b.y ? 1 : -1;
  int64_t err = dx + dy;
  for (;;) {
    pixels_.Set(a.x, a.y, index);
    // Tested after the pixel is set, so the far end is painted and a line of no length still gives
    // one pixel.
    if (a.x == b.x && a.y == b.y) break;
    // Both tests below need the error from before either step; that is what lets a diagonal move
    // change x and y together.
    const int64_t twice = 2 * err;
    if (twice >= dy) err += dy, a.x += sx;
    if (twice <= dx) err += dx, a.y += sy;
  }
}

void Screen::DrawBox(float x1, float y1, float x2, float y2, float colour) {
  DrawLine(x1, y1, x2, y1, colour);
  DrawLine(x2, y1, x2, y2, colour);
  DrawLine(x2, y2, x1, y2, colour);
  DrawLine(x1, y2, x1, y1, colour);
}

// Corners may come in any order. Clamping before the loops keeps them within the screen however
// large the box is; a box wholly outside leaves a range whose start exceeds its end, so nothing is
// painted.
void Screen::FillBox(float x1, float y1, float x2, float y2, float colour) {
  const auto index = static_cast<uint8_t>(PaletteIndex(colour));
  const Point a = Pixel(x1, y1);
  const Point b = Pixel(x2, y2);
  const int64_t left = std::max<int64_t>(std::min(a.x, b.x), 0);
  const int64_t right = std::min<int64_t>(std::max(a.x, b.x), kScreenWidth - 1);
  const int64_t top = std::max<int64_t>(std::min(a.y, b.y), 0);
  const int64_t bottom = std::min<int64_t>(std::max(a.y, b.y), kScreenHeight - 1);
  for (int64_t y = top; y <= bottom; ++y) {
    for (int64_t x = left; x <= right; ++x) pixels_.Set(x, y, index);
  }
}

// One eighth of the circle is walked, from (0, r) to the diagonal, and mirrored into the other
// seven. For radius 2 the offsets (0,2), (1,2) and (2,1) are visited while d goes -1, 2, 5.
void Screen::DrawCircle(float cx, float cy, float radius, float colour) {
  const auto index = static_cast<uint8_t>(PaletteIndex(colour));
  const Point c = Pixel(cx, cy);
  const int64_t r = RoundToInt(radius);
  int64_t u = 0;
  int64_t v = r;
  int64_t d = 1 - r;
  for (;;) {
    pixels_.Set(c.x + u, c.y + v, index);
    pixels_.Set(c.x - u, c.y + v, index);
    pixels_.Set(c.x + u, c.y - v, index);
    pixels_.Set(c.x - u, c.y - v, index);
    pixels_.Set(c.x + v, c.y + u, index);
    pixels_.Set(c.x - v, c.y + u, index);
    pixels_.Set(c.x + v, c.y - u, index);
    pixels_.Set(c.x - v, c.y - u, index);
    if (u >= v) break;
    if (d >= 0) {
      d += 2 * (u - v) + 5;
      --v;
    } else {
      d += 2 * u + 3;
    }
    ++u;
  }
}

int Screen::ReadPoint(float x, float y) const {
  const Point p = Pixel(x, y);
  // Checked on the wide values, before the casts to int could cut a far coordinate down to one on
  // the screen.
  if (!Framebuffer::Contains(p.x, p.y)) return -1;
  return pixels_.Get(static_cast<int>(p.x), static_cast<int>(p.y));
}

void Screen::SetTextPosition(int row, int column) {
  // Row 30 is accepted although printing scrolls only rows 1 to 29. The check precedes both
  // assignments, so a refused position leaves the cursor unchanged.
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) {
    Raise(kIllegalFunctionCall);
  }
  row_ = row;
  column_ = column;
}

void Screen::PrintText(std::string_view text, bool endLine) {
  const int columnsLeft = kTextColumns + 1 - column_;
  // An item that does not fit moves whole to the next row: at column 75 six columns are left, so
  // seven characters start a new row. From column 1 a longer item is printed at once and wraps in
  // PutCharacter.
  if (static_cast<int64_t>(text.size()) > columnsLeft && column_ != 1) EndLine();
  for (const char ch : text) PutCharacter(static_cast<unsigned char>(ch));
  if (endLine) EndLine();
}

void Screen::PrintNumber(float value, bool endLine) {
  PrintText(NumberText(value) + " ", endLine);
}

// The space counts towards the fit: the item "12 " needs three columns, so at column 79 it goes to
// the next row.
void Screen::PrintInteger(int64_t value, bool endLine) {
  PrintText(IntegerText(value) + " ", endLine);
}

void Screen::EndLine() {
  column_ = 1;
  // Behaviour: Row 30 scrolls
  if (row_ < kTextWindowRows) {
    ++row_;
  } else {
    // Reached from row 29 and from row 30; either way the cursor ends on row 29.
    ScrollWindow();
    row_ = kTextWindowRows;
  }
}

void Screen::PutCharacter(unsigned char byte) {
  // The wrap waits for the next character. After column 80 the cursor stands at 81, so a text that
  // exactly fills a row does not scroll the window by itself.
  if (column_ > kTextColumns) EndLine();
  PaintGlyph(row_, column_, byte);
  ++column_;
}

void Screen::BlankCell(int row, int column) {
  const int left = (column - 1) * kCellWidth;
  const int top = (row - 1) * kCellHeight;
  for (int y = top; y < top + kCellHeight; ++y) {
    for (int x = left; x < left + kCellWidth; ++x) pixels_.Set(x, y, 0);
  }
}

void Screen::PaintGlyph(int row, int column, unsigned char byte) {
  const int left = (column - 1) * kCellWidth;
  const int top = (row - 1) * kCellHeight;
  for (int line = 0; line < kCellHeight; ++line) {
    const unsigned bits = kGlyphRows[byte][line];
    for (int bit = 0; bit < kCellWidth; ++bit) {
      // The highest bit is the leftmost pixel. Clear bits are painted 0 as well, so the new
      // character fully replaces what the cell held.
      pixels_.Set(left + bit, top + line, (bits & (0x80u >> bit)) ? 15 : 0);
    }
  }
}

// Behaviour: Texts fall over the board
// The scroll moves the board with the text.
void Screen::ScrollWindow() {
  const int windowHeight = kTextWindowRows * kCellHeight;
  // The window is 29 * 16 = 464 pixel rows high: 448 of them move up by 16, and rows 448 to 463
  // are then blanked. Text row 30, from pixel row 464 on, stays put.
  pixels_.MoveRows(kCellHeight, 0, windowHeight - kCellHeight);
  for (int y = windowHeight - kCellHeight; y < windowHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) pixels_.Set(x, y, 0);
  }
  ++scrolls_;
}

}  // namespace pw
