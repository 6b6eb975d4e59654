/*
 * Scrolls pixel rows and hands the span of drawn rows to whoever shows the screen, both through
 * the flags in drawnRows_.
 */
#include "platform/framebuffer.h"

#include <algorithm>
#include <cstring>

namespace pw {

void Framebuffer::MoveRows(int from, int to, int count) {
  // memmove, since the source and target rows may overlap.
  std::memmove(pixels_.data() + to * kScreenWidth, pixels_.data() + from * kScreenWidth,
               static_cast<size_t>(count) * kScreenWidth);
  std::fill_n(drawnRows_.begin() + to, count, 1);
}

std::optional<PixelRect> Framebuffer::TakeChanged() {
  const auto first = std::find(drawnRows_.begin(), drawnRows_.end(), 1);
  if (first == drawnRows_.end()) return std::nullopt;
  const auto last = std::find(drawnRows_.rbegin(), drawnRows_.rend(), 1);
  // With only rows 3 and 7 drawn, top is 3 and bottom 7; the untouched rows between them are
  // included.
  const PixelRect drawn{0, static_cast<int>(first - drawnRows_.begin()), kScreenWidth - 1,
                        static_cast<int>(drawnRows_.rend() - last) - 1};
  drawnRows_.fill(0);
  return drawn;
}

}  // namespace pw
