#pragma once

#include <cstdint>
#include <vector>

#include "platform/framebuffer.h"

// The geometry of the game's window, apart from SDL so that tests and test
// tools use the very rules the window follows: where the 640 x 480 picture
// stands on a drawable area of any size, what each of its pixels shows when
// it is reduced, and the size the window opens at.

namespace pw {

// The picture on a drawable area: its place and size, letterboxed in black.
// From 640 x 480 up it is enlarged by the largest whole factor that fits;
// below that it is reduced to fit, its aspect kept.
struct PictureLayout {
  int left = 0;  // the picture's top-left corner on the area
  int top = 0;
  int width = 0;   // its size on the area; never larger than the area
  int height = 0;  // (an empty area gets an empty picture)
  int scale = 1;   // the whole factor of an enlarged picture, 0 for a reduced one
  bool operator==(const PictureLayout&) const = default;
};

PictureLayout FitPicture(int areaWidth, int areaHeight);

// The rows of the shown picture, counted from its top, that show screen
// rows `top`..`bottom`: what a present must redraw after those rows changed.
// `first` > `last` when the picture is empty.
struct PictureRows {
  int first;
  int last;
};
PictureRows RowsShowing(const PictureLayout& layout, int top, int bottom);

// The palette indices of row `y` of the shown picture (0 <= y < height):
// `layout.width` entries into `out`. An enlarged picture repeats each pixel;
// a reduced one shows for each of its pixels the average colour of the
// screen pixels it covers, as the nearest of the 16 colours (ties to the
// lower index), so that thin lines and text stay visible and the picture
// keeps the game's colours.
void PictureRow(const Framebuffer& screen, const PictureLayout& layout, int y, uint8_t* out);

// A whole drawable area as the window shows it, palette indices row by row:
// the reference a test compares the real window with.
std::vector<uint8_t> ShownArea(const Framebuffer& screen, int areaWidth, int areaHeight);

// A rectangle in the display's coordinates.
struct DisplayRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const DisplayRect&) const = default;
};

// Where the window opens and the smallest size it asks for, in the
// display's coordinates. `pixelsPerUnit` is the drawable's pixels per
// display unit (2 on a high-density display), since the picture's factor
// counts real pixels.
struct FirstWindow {
  DisplayRect rect;
  int minWidth = 0;
  int minHeight = 0;
  bool operator==(const FirstWindow&) const = default;
};

// The largest whole multiple of 640 x 480 pixels that fits in the usable
// area with room for a title bar and borders, centred in it; where not even
// 640 x 480 fits, the largest 4:3 size that does (the minimum then asks for
// no more than that).
FirstWindow ChooseFirstWindow(const DisplayRect& usable, double pixelsPerUnit);

}  // namespace pw
