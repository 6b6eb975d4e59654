#include "platform/framebuffer.h"

#include <cstring>

namespace pw {

void Framebuffer::MoveRows(int from, int to, int count) {
  std::memmove(pixels_.data() + to * kScreenWidth, pixels_.data() + from * kScreenWidth,
               static_cast<size_t>(count) * kScreenWidth);
  Touch(0, to, kScreenWidth - 1, to + count - 1);
}

}  // namespace pw
