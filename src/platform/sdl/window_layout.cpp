#include "platform/sdl/window_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/palette.h"

namespace pw {
namespace {

// Room kept around a new window for its frame, in display units: a title
// bar with a border below it, and a border on each side.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;
constexpr int kTitleHeight = 40;  // the part of kFrameHeight above the window

// The first screen column (or row) covered by picture column (row) `i` of
// a reduced picture `size` wide (high) showing `full` screen columns (rows).
// Every screen pixel falls into exactly one picture pixel.
int BoxEdge(int i, int size, int full) {
  return static_cast<int>(static_cast<int64_t>(i) * full / size);
}

// The nearest palette colour to the average of `count` pixels whose
// colours add up to (r, g, b); ties go to the lower index.
uint8_t NearestToAverage(int64_t r, int64_t g, int64_t b, int64_t count) {
  int64_t best = -1;
  uint8_t chosen = 0;
  for (size_t i = 0; i < kPalette.size(); ++i) {
    const int64_t dr = kPalette[i].r * count - r;
    const int64_t dg = kPalette[i].g * count - g;
    const int64_t db = kPalette[i].b * count - b;
    const int64_t distance = dr * dr + dg * dg + db * db;
    if (best < 0 || distance < best) {
      best = distance;
      chosen = static_cast<uint8_t>(i);
    }
  }
  return chosen;
}

// The reduced picture's pixel covering screen columns [x0, x1), rows [y0, y1).
uint8_t ReducedPixel(const Framebuffer& screen, int x0, int x1, int y0, int y1) {
  const uint8_t first = screen.Get(x0, y0) & 15;
  bool same = true;
  int64_t r = 0, g = 0, b = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint8_t index = screen.Get(x, y) & 15;
      same = same && index == first;
      r += kPalette[index].r, g += kPalette[index].g, b += kPalette[index].b;
    }
  }
  if (same) return first;
  return NearestToAverage(r, g, b, static_cast<int64_t>(x1 - x0) * (y1 - y0));
}

int UnitsFor(int pixels, double pixelsPerUnit) {
  return static_cast<int>(std::ceil(pixels / pixelsPerUnit - 1e-9));
}

}  // namespace

PictureLayout FitPicture(int areaWidth, int areaHeight) {
  PictureLayout layout;
  areaWidth = std::max(areaWidth, 0);
  areaHeight = std::max(areaHeight, 0);
  if (areaWidth >= kScreenWidth && areaHeight >= kScreenHeight) {
    layout.scale = std::min(areaWidth / kScreenWidth, areaHeight / kScreenHeight);
    layout.width = kScreenWidth * layout.scale;
    layout.height = kScreenHeight * layout.scale;
  } else {
    // Below 640 x 480: the largest 4:3 picture that fits, rounded to whole
    // pixels and at least one pixel in each direction when the area has one.
    layout.scale = 0;
    const int64_t w = areaWidth, h = areaHeight;
    if (w * kScreenHeight <= h * kScreenWidth) {  // the width decides
      layout.width = areaWidth;
      layout.height = static_cast<int>((w * kScreenHeight * 2 + kScreenWidth) / (2 * kScreenWidth));
    } else {
      layout.height = areaHeight;
      layout.width = static_cast<int>((h * kScreenWidth * 2 + kScreenHeight) / (2 * kScreenHeight));
    }
    layout.width = std::clamp(layout.width, std::min(areaWidth, 1), areaWidth);
    layout.height = std::clamp(layout.height, std::min(areaHeight, 1), areaHeight);
    if (layout.width == 0 || layout.height == 0) layout.width = layout.height = 0;
  }
  layout.left = (areaWidth - layout.width) / 2;
  layout.top = (areaHeight - layout.height) / 2;
  return layout;
}

PictureRows RowsShowing(const PictureLayout& layout, int top, int bottom) {
  if (layout.height == 0) return {0, -1};
  if (layout.scale > 0) return {top * layout.scale, (bottom + 1) * layout.scale - 1};
  // Picture row y covers screen rows [BoxEdge(y), BoxEdge(y + 1)); the row
  // covering screen row r is the last whose edge is at most r.
  const auto covering = [&](int row) {
    return static_cast<int>((static_cast<int64_t>(row + 1) * layout.height - 1) / kScreenHeight);
  };
  return {covering(top), covering(bottom)};
}

void PictureRow(const Framebuffer& screen, const PictureLayout& layout, int y, uint8_t* out) {
  if (layout.scale > 0) {
    const uint8_t* source = screen.data() + static_cast<ptrdiff_t>(y / layout.scale) * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) {
      for (int k = 0; k < layout.scale; ++k) *out++ = source[x] & 15;
    }
    return;
  }
  const int y0 = BoxEdge(y, layout.height, kScreenHeight);
  const int y1 = BoxEdge(y + 1, layout.height, kScreenHeight);
  for (int x = 0; x < layout.width; ++x) {
    out[x] = ReducedPixel(screen, BoxEdge(x, layout.width, kScreenWidth),
                          BoxEdge(x + 1, layout.width, kScreenWidth), y0, y1);
  }
}

std::vector<uint8_t> ShownArea(const Framebuffer& screen, int areaWidth, int areaHeight) {
  const PictureLayout layout = FitPicture(areaWidth, areaHeight);
  std::vector<uint8_t> area(static_cast<size_t>(std::max(areaWidth, 0)) * std::max(areaHeight, 0), 0);
  for (int y = 0; y < layout.height; ++y) {
    PictureRow(screen, layout, y,
               area.data() + static_cast<size_t>(layout.top + y) * areaWidth + layout.left);
  }
  return area;
}

FirstWindow ChooseFirstWindow(const DisplayRect& usable, double pixelsPerUnit) {
  if (!(pixelsPerUnit > 0)) pixelsPerUnit = 1;
  const int roomWidth = usable.width - kFrameWidth;
  const int roomHeight = usable.height - kFrameHeight;
  FirstWindow window;
  window.minWidth = UnitsFor(kScreenWidth, pixelsPerUnit);
  window.minHeight = UnitsFor(kScreenHeight, pixelsPerUnit);
  int factor = 1;
  while (UnitsFor(kScreenWidth * (factor + 1), pixelsPerUnit) <= roomWidth &&
         UnitsFor(kScreenHeight * (factor + 1), pixelsPerUnit) <= roomHeight) {
    ++factor;
  }
  int width = UnitsFor(kScreenWidth * factor, pixelsPerUnit);
  int height = UnitsFor(kScreenHeight * factor, pixelsPerUnit);
  if (factor == 1 && (width > roomWidth || height > roomHeight)) {
    // A display too small for 640 x 480 and a frame: the largest picture
    // that fits, and a minimum that does not push the window past it.
    const PictureLayout fit = FitPicture(std::max(roomWidth, 1), std::max(roomHeight, 1));
    width = fit.width;
    height = fit.height;
    window.minWidth = width;
    window.minHeight = height;
  }
  const int x = usable.x + (usable.width - width) / 2;
  const int y = usable.y + (usable.height - height - kFrameHeight) / 2 + kTitleHeight;
  window.rect = {std::max(x, usable.x), std::max(y, usable.y), width, height};
  return window;
}

}  // namespace pw
