#pragma once

#include <array>
#include <cstdint>

namespace pw {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// The screen: 640 x 480 palette indices 0..15, row by row from the top. It
// is the only store of the picture; backends only show it.
class Framebuffer {
 public:
  Framebuffer() { Fill(0); }

  static bool Contains(int64_t x, int64_t y) {
    return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
  }
  // The index at a pixel; the pixel must lie on the screen.
  uint8_t Get(int x, int y) const { return pixels_[y * kScreenWidth + x]; }
  // Sets a pixel; pixels outside the screen are skipped.
  void Set(int64_t x, int64_t y, uint8_t index) {
    if (!Contains(x, y)) return;
    pixels_[y * kScreenWidth + x] = index;
    changed_ = true;
  }
  void Fill(uint8_t index) {
    pixels_.fill(index);
    changed_ = true;
  }
  // Moves pixel rows [from, from + count) to start at row `to`.
  void MoveRows(int from, int to, int count);
  const uint8_t* data() const { return pixels_.data(); }

  // Whether anything was drawn since the last call; used by backends to show
  // the screen only when it changed.
  bool TakeChanged() {
    const bool was = changed_;
    changed_ = false;
    return was;
  }

 private:
  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels_;
  bool changed_ = true;
};

}  // namespace pw
