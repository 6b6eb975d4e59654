#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/framebuffer.h"

namespace pw {

// An animated GIF of screens in the 16-colour palette, built in memory:
// each frame holds only the rectangle that changed since the frame before
// and is left in place for the next (so a step of the cursor costs a few
// hundred bytes); the animation loops, holding its last picture.
//
// Frames shorter than 2/100 s are merged with the picture that follows
// them: players show such frames for a tenth of a second, not as written.
class GifAnimation {
 public:
  GifAnimation();
  ~GifAnimation();
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  // `picture` is shown from `startMs` on; times never go back. A picture
  // equal to the one before adds no frame.
  void Add(const Framebuffer& picture, double startMs);
  // Ends the animation: the last picture stays `holdMs`, however long the
  // session idled after it. Returns the file's bytes; raises
  // std::runtime_error if the encoder fails.
  std::string Finish(double holdMs);

  // Frames written so far, and the one waiting for its length.
  int frames() const { return written_ + (pending_ ? 1 : 0); }

 private:
  struct Encoder;
  void Emit(const Framebuffer& picture, double startMs, double endMs);

  std::unique_ptr<Encoder> encoder_;
  std::optional<Framebuffer> shown_;  // what the written frames leave
  std::optional<Framebuffer> pending_;
  double pendingStartMs_ = 0;
  int written_ = 0;
};

}  // namespace pw
