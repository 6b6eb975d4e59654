// The browser's build of the level tool has neither libpng nor giflib: its
// checks, solves and imports need no pictures, and a picture or animation
// asked of it fails as an encoder failure does, with one line saying why.

#include <stdexcept>

// The animation's state is the encoder's, which this build leaves out.
#pragma clang diagnostic ignored "-Wunused-private-field"
#include "platform/headless/gif_animation.h"
#include "platform/headless/png_writer.h"

namespace pw {

namespace {

[[noreturn]] void NoPictures() {
  throw std::runtime_error("this build of the tool writes no pictures");
}

}  // namespace

std::string EncodePng(const PngPicture&) {
  NoPictures();
}

struct GifAnimation::Encoder {};

GifAnimation::GifAnimation() {
  NoPictures();
}
GifAnimation::~GifAnimation() = default;
void GifAnimation::Add(const Framebuffer&, double) {
  NoPictures();
}
void GifAnimation::Emit(const Framebuffer&, double, double) {
  NoPictures();
}
std::string GifAnimation::Finish(double) {
  NoPictures();
}

}  // namespace pw
