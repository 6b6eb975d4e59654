/*
 * Encodes a run of screen pictures as a looping GIF held in memory. Add keeps the newest picture
 * pending, because a frame's delay is known only once a later picture arrives; Emit then writes
 * it, cropped to what differs from the last frame written. Finish comes last: it writes the
 * pending picture with the hold time, closes the encoder and moves the bytes out.
 */
#include "platform/headless/gif_animation.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/palette.h"

namespace pw {
namespace {

constexpr double kShortestFrameMs = 20;
// The delay field of a GIF frame is 16 bits wide.
constexpr int kLongestDelayCs = 65535;
constexpr int kColourBits = 4;

bool SameRow(const Framebuffer& a, const Framebuffer& b, int y) {
  return std::memcmp(a.data() + y * kScreenWidth, b.data() + y * kScreenWidth, kScreenWidth) == 0;
}

// The smallest rectangle holding every pixel that differs; one pixel when
// none does (a frame that only lasts).
PixelRect Changed(const Framebuffer& before, const Framebuffer& after) {
  // Starts inside out, so that the first differing row sets every edge, and right stays -1 when no
  // row differs.
  PixelRect rect{kScreenWidth, kScreenHeight, -1, -1};
  for (int y = 0; y < kScreenHeight; ++y) {
    if (SameRow(before, after, y)) continue;
    const uint8_t* a = before.data() + y * kScreenWidth;
    const uint8_t* b = after.data() + y * kScreenWidth;
    // The row is known to differ somewhere, so both scans stop before they run off its ends.
    int left = 0;
    while (a[left] == b[left]) ++left;
    int right = kScreenWidth - 1;
    while (a[right] == b[right]) --right;
    rect = {std::min(rect.left, left), std::min(rect.top, y), std::max(rect.right, right), y};
  }
  if (rect.right < 0) return {0, 0, 0, 0};
  return rect;
}

int Centiseconds(double ms) {
  return static_cast<int>(std::lround(ms / 10));
}

// giflib hands its output here piece by piece; a return other than count would make it report a
// failed write.
int Output(GifFileType* gif, const GifByteType* bytes, int count) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), count);
  return count;
}

}  // namespace

struct GifAnimation::Encoder {
  std::string bytes;
  GifFileType* gif = nullptr;

  void Check(int result, const char* what) const {
    if (result != GIF_OK) throw std::runtime_error(std::string("cannot encode the animation: ") + what);
  }
};

GifAnimation::GifAnimation() : encoder_(std::make_unique<Encoder>()) {
  int error = 0;
  encoder_->gif = EGifOpen(&encoder_->bytes, Output, &error);
  if (encoder_->gif == nullptr) throw std::runtime_error("cannot start the animation");
  // Selects GIF89a, which the loop and frame delay extensions need.
  EGifSetGifVersion(encoder_->gif, true);
  GifColorType colours[kPalette.size()];
  for (size_t i = 0; i < kPalette.size(); ++i) colours[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(kPalette.size()), colours);
  // The result is checked only after the map is freed, so that a throw does not leak it; giflib
  // keeps its own copy.
  const int described = EGifPutScreenDesc(encoder_->gif, kScreenWidth, kScreenHeight, kColourBits, 0, map);
  GifFreeMapObject(map);
  encoder_->Check(described, "screen");
  // Loop for ever (the application extension every player knows).
  const GifByteType loop[] = {1, 0, 0};
  encoder_->Check(EGifPutExtensionLeader(encoder_->gif, APPLICATION_EXT_FUNC_CODE), "loop");
  encoder_->Check(EGifPutExtensionBlock(encoder_->gif, 11, "NETSCAPE2.0"), "loop");
  encoder_->Check(EGifPutExtensionBlock(encoder_->gif, sizeof loop, loop), "loop");
  encoder_->Check(EGifPutExtensionTrailer(encoder_->gif), "loop");
}

GifAnimation::~GifAnimation() {
  // Finish clears the pointer, so this closes only an encoder that Finish did not.
  if (encoder_->gif != nullptr) {
    int error = 0;
    EGifCloseFile(encoder_->gif, &error);
  }
}

void GifAnimation::Add(const Framebuffer& picture, double startMs) {
  // A repeated picture keeps the pending start, so the frame simply lasts longer.
  if (pending_ && std::memcmp(pending_->data(), picture.data(), kScreenWidth * kScreenHeight) == 0) return;
  if (pending_ && startMs - pendingStartMs_ >= kShortestFrameMs) {
    Emit(*pending_, pendingStartMs_, startMs);
    pending_.reset();
  }
  // The replacement keeps the earlier start, so no time is lost: with pictures at 0, 10 and 30 ms,
  // the second takes the first one's place and is written as lasting from 0 to 30.
  if (pending_) {
    *pending_ = picture;  // too short to be seen: the later picture takes its place
  } else {
    pending_ = picture;
    pendingStartMs_ = startMs;
  }
}

void GifAnimation::Emit(const Framebuffer& picture, double startMs, double endMs) {
  GifFileType* gif = encoder_->gif;
  const PixelRect rect =
      shown_ ? Changed(*shown_, picture) : PixelRect{0, 0, kScreenWidth - 1, kScreenHeight - 1};
  GraphicsControlBlock control{};
  // The earlier frame stays on show, so a cropped frame needs to paint only its own rectangle.
  control.DisposalMode = DISPOSE_DO_NOT;
  // Both ends are rounded, not the length, so that rounding does not add up: frames of 0 to 125
  // and 125 to 250 ms get 13 and 12 hundredths, 25 in all.
  control.DelayTime = std::min(kLongestDelayCs, Centiseconds(endMs) - Centiseconds(startMs));
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  encoder_->Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension),
                  "frame");
  const int width = rect.right - rect.left + 1;
  encoder_->Check(
      EGifPutImageDesc(gif, rect.left, rect.top, width, rect.bottom - rect.top + 1, false, nullptr), "frame");
  std::vector<GifPixelType> row(static_cast<size_t>(width));
  for (int y = rect.top; y <= rect.bottom; ++y) {
    std::memcpy(row.data(), picture.data() + y * kScreenWidth + rect.left, row.size());
    encoder_->Check(EGifPutLine(gif, row.data(), width), "frame");
  }
  // Set only for written frames: a picture replaced while pending was never seen, so the next crop
  // must not be measured against it.
  shown_ = picture;
  ++written_;
}

std::string GifAnimation::Finish(double holdMs) {
  if (pending_) {
    Emit(*pending_, pendingStartMs_, pendingStartMs_ + holdMs);
    pending_.reset();
  }
  int error = 0;
  // Closing writes the GIF's end mark into bytes, so it must come before they are moved out.
  const int closed = EGifCloseFile(encoder_->gif, &error);
  // Cleared before the check, so that after a throw the destructor does not close it again.
  encoder_->gif = nullptr;
  encoder_->Check(closed, "end");
  return std::move(encoder_->bytes);
}

}  // namespace pw
