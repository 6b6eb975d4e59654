#include "platform/headless/animation.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/script_format.h"

namespace pw {

Animator::Animator(AnimationPace pace) : pace_(pace) {}

void Animator::KeyboardRead(const Framebuffer& screen) {
  started_ = true;
  gif_.Add(screen, nowMs_);
}

void Animator::ClockRead(const std::string& text) {
  if (!lastClock_.empty() && text != lastClock_ && started_) {
    const double seconds = static_cast<double>(ClockStep(lastClock_, text));
    const double before = std::min(pauseMs_, pace_.longestPauseMs);
    pauseMs_ += seconds * 1000;
    Pass(std::min(pauseMs_, pace_.longestPauseMs) - before);
  }
  lastClock_ = text;
}

void Animator::KeyStep() {
  pauseMs_ = 0;
  if (started_) Pass(pace_.keyMs);
}

void Animator::KeyTaken(const KeyText& /*key*/) {
  KeyStep();
}

void Animator::KeyPressWaitEnded() {
  KeyStep();
}

void Animator::Drawing(const Framebuffer& screen, int done, int total) {
  if (!started_ || total <= 0) return;
  if (done == 1) revealStartMs_ = nowMs_;
  const int frames = std::max(1, pace_.revealFrames);
  // The steps where the frame count crosses a whole frame.
  if (done * frames / total == (done - 1) * frames / total) return;
  nowMs_ = revealStartMs_ + pace_.revealMs / pace_.speed * done / total;
  gif_.Add(screen, nowMs_);
}

std::string Animator::Finish(const Framebuffer& last) {
  gif_.Add(last, nowMs_);
  // The end is held as long at any speed: it is what a viewer came for.
  return gif_.Finish(nowMs_, pace_.holdMs);
}

void WriteAnimation(const std::string& path, const std::string& bytes) {
  // npos + 1 is 0: a bare name has no directory part.
  const size_t baseStart = path.find_last_of('/') + 1;
  const std::string temp =
      path.substr(0, baseStart) + "." + path.substr(baseStart) + ".tmp-" + std::to_string(::getpid());
  const auto fail = [&](const char* what) {
    const int err = errno;
    ::unlink(temp.c_str());
    throw std::runtime_error("cannot " + std::string(what) + " " + path + ": " + std::strerror(err));
  };
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail("write");
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      const int err = errno;
      ::close(fd);
      errno = err;
      fail("write");
    }
    at += static_cast<size_t>(put);
  }
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    fail("write");
  }
  if (::close(fd) != 0) fail("write");
  if (::rename(temp.c_str(), path.c_str()) != 0) fail("replace");
}

}  // namespace pw
