/*
 * Carries an open descriptor across a program start as a decimal number in the environment. The
 * starting side sets the variable, the started program takes it once and checks it, and emptying
 * the file is a separate, later step.
 */
#include "app/record_hand_off.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "os/descriptor.h"
#include "os/error.h"

namespace pw {

namespace {

constexpr char kVariable[] = "PUSHWRIGHT_RECORD_FD";
constexpr char kRecording[] = "the recording";

}  // namespace

void HandOverRecording(int fd) {
  ::setenv(kVariable, std::to_string(fd).c_str(), 1);
}

HandedRecording TakeHandedRecording() {
  const char* value = std::getenv(kVariable);
  if (value == nullptr) return {};
  // Copied first, because removing the variable may invalidate `value`.
  const std::string text = value;
  ::unsetenv(kVariable);
  int fd = -1;
  const auto [end, bad] = std::from_chars(text.data(), text.data() + text.size(), fd);
  // The whole text must be a number above the standard descriptors: "7" passes, while "7x", "2"
  // and an overflowing number do not.
  const std::optional<os::OpenAs> open = bad == std::errc() && end == text.data() + text.size() && fd > 2
                                             ? os::DescribeDescriptor(fd)
                                             : std::nullopt;
  if (!open || !open->writable) {
    return {HandedRecording::State::kUnusable, -1,
            std::string(kVariable) + "=" + text + " names no descriptor open for writing"};
  }
  os::CloseOnExec(fd);
  return {HandedRecording::State::kOpen, fd, {}};
}

// Behaviour: Recording into a file
void StartRecordingFile(int fd) {
  const std::optional<os::OpenAs> open = os::DescribeDescriptor(fd);
  if (!open) os::Fail(EBADF, "write", kRecording);
  if (!open->regularFile || open->appending) return;
  const std::optional<int64_t> start = os::PositionOf(fd);
  if (!start) os::Fail(ESPIPE, "write", kRecording);
  // Cuts at the current position, not at 0: with the descriptor at 120, the first 120 bytes stay.
  os::CutAt(fd, *start, kRecording);
}

}  // namespace pw
