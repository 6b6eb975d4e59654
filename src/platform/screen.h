#pragma once

#include <cstdint>
#include <string_view>

#include "platform/framebuffer.h"

namespace pw {

// Text grid over the screen: 80 columns by 30 rows of 8 x 16 cells. Printing
// moves and scrolls within the text window, rows 1..29.
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 30;
inline constexpr int kTextWindowRows = 29;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

// The framebuffer with its drawing operations and its text cursor.
// Coordinates and colours are game numbers: rounded halves to even, colours
// by the palette rule; pixels outside the screen are skipped.
class Screen {
 public:
  // Moved, never copied by accident: a copy of the picture is a copy of
  // its Framebuffer.
  Screen() = default;
  Screen(Screen&&) = default;
  Screen& operator=(Screen&&) = default;
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  Framebuffer& pixels() { return pixels_; }
  const Framebuffer& pixels() const { return pixels_; }

  // Every pixel 0; text cursor to row 1, column 1.
  void Clear();

  // The straight line between two points, both ends included.
  void DrawLine(float x1, float y1, float x2, float y2, float colour);
  // The four edges of the rectangle with these opposite corners.
  void DrawBox(float x1, float y1, float x2, float y2, float colour);
  // Every pixel of the rectangle with these opposite corners.
  void FillBox(float x1, float y1, float x2, float y2, float colour);
  // The midpoint circle of the rounded radius; never the centre pixel.
  void DrawCircle(float cx, float cy, float radius, float colour);
  // The palette index at a pixel; -1 outside the screen.
  int ReadPoint(float x, float y) const;

  // Moves the text cursor; raises 5 outside rows 1..30, columns 1..80.
  void SetTextPosition(int row, int column);
  // Prints one item at the text cursor by the printing rules; with
  // endLine, then ends the line.
  void PrintText(std::string_view text, bool endLine);
  // The number text of a value and one space, as one item.
  void PrintNumber(float value, bool endLine);
  // An integer's text (sign and all digits) and one space, as one item.
  void PrintInteger(int64_t value, bool endLine);
  // Column 1 of the next row; on row 29 (or 30) the window scrolls instead.
  void EndLine();

  // Line-input helpers: one echoed character (printing rules 2 and 3), and
  // blanking a cell. Rows scrolled so far let callers follow a cell upwards.
  void PutCharacter(unsigned char byte);
  void BlankCell(int row, int column);

  int row() const { return row_; }
  int column() const { return column_; }  // 81 means past the row
  int64_t scrolls() const { return scrolls_; }
  void MoveTextCursor(int row, int column) { row_ = row, column_ = column; }

 private:
  void PaintGlyph(int row, int column, unsigned char byte);
  void ScrollWindow();

  Framebuffer pixels_;
  int row_ = 1;
  int column_ = 1;
  int64_t scrolls_ = 0;
};

}  // namespace pw
