#pragma once

namespace pw {

// Screen geometry of the board: square (x, y) owns the 20 x 20 cell from
// (20x, 20y) to (20x + 19, 20y + 19). Offset column 0 and row 0 of a cell
// are its seam, which nothing paints, so a black line parts the squares.
inline constexpr float kSquarePixels = 20;

struct PixelPoint {
  float x;
  float y;
};

// The pixel at offset (i, j) of the cell of square (x, y).
inline PixelPoint CellPixel(float x, float y, float i, float j) {
  return {kSquarePixels * x + i, kSquarePixels * y + j};
}

// The point on which the markers are centred and the colour under the
// cursor is read.
inline PixelPoint SquareCentre(float x, float y) {
  return CellPixel(x, y, 10, 10);
}

// Ring radii for DrawCircle; they round to 8, 7 and 5 pixels.
inline constexpr float kHaloRadius = 23.0f / 3.0f;
inline constexpr float kOuterRadius = 20.0f / 3.0f;
inline constexpr float kInnerRadius = 14.0f / 3.0f;

// Colours of a painted square by its code (the code is the fill colour).
inline float FrameColour(float code) {
  return code != 0 ? code + 8 : 0;
}
inline float HighlightColour(float code) {
  return code != 0 ? 15 : 0;
}
inline constexpr float kShadowColour = 0;

// Colours of the markers.
inline constexpr float kHaloColour = 10;
inline constexpr float kTargetColour = 2;
inline constexpr float kCursorOuterColour = 7;
inline constexpr float kCursorInnerColour = 15;

// Text beside the board.
inline constexpr int kPanelColumn = 54;
inline constexpr int kStatusColumn = 55;

}  // namespace pw
