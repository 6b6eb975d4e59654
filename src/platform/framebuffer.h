#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pw {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// A rectangle of pixels, edges included.
struct PixelRect {
  int left;
  int top;
  int right;
  int bottom;
  bool operator==(const PixelRect&) const = default;
};

// The screen: 640 x 480 palette indices 0..15, row by row from the top. It
// is the only store of the picture; backends only show it, and it tells
// them which rows were drawn on since they last looked. (Rows, not pixels:
// one store per pixel keeps drawing as cheap as it can be.)
class Framebuffer {
 public:
  Framebuffer() { Fill(0); }  // all rows drawn

  static bool Contains(int64_t x, int64_t y) {
    return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
  }
  // The index at a pixel; the pixel must lie on the screen.
  uint8_t Get(int x, int y) const { return pixels_[y * kScreenWidth + x]; }
  // Sets a pixel; pixels outside the screen are skipped.
  void Set(int64_t x, int64_t y, uint8_t index) {
    if (!Contains(x, y)) return;
    pixels_[y * kScreenWidth + x] = index;
    drawnRows_[y] = 1;
  }
  void Fill(uint8_t index) {
    pixels_.fill(index);
    drawnRows_.fill(1);
  }
  // Moves pixel rows [from, from + count) to start at row `to`.
  void MoveRows(int from, int to, int count);
  const uint8_t* data() const { return pixels_.data(); }

  // The full-width band of rows drawn on since the last call, none when
  // nothing was; a new framebuffer counts as drawn all over. Backends show
  // the screen only when, and only where, it changed.
  std::optional<PixelRect> TakeChanged();

 private:
  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels_;
  std::array<uint8_t, kScreenHeight> drawnRows_;
};

}  // namespace pw
