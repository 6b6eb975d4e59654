#include "platform/recorder.h"

#include <cerrno>

#include "os/descriptor.h"
#include "os/error.h"
#include "platform/script_format.h"

namespace pw {

namespace {

constexpr size_t kDataLineBytes = 57;  // 76 characters of base64

// The replay's clock cannot show the hour 24 of the last half second.
std::string StartClock(const std::string& text) {
  return text.compare(0, 2, "24") == 0 ? "23:59:59" : text;
}

}  // namespace

SessionRecorder::SessionRecorder(RecordingSink& sink, FileSystem& files, std::string_view program)
    : sink_(sink), files_(MakeRecordingFiles(*this, files)) {
  Write("# A session of " + std::string(program) + ", recorded as it was played.\n" +
        "# Replay it with: pushwright-replay FILE (see docs/replay.md)\n");
}

SessionRecorder::~SessionRecorder() = default;

FileSystem& SessionRecorder::files() {
  return *files_;
}

void SessionRecorder::Write(std::string_view lines) {
  if (!finished_) sink_.Append(lines);
}

void SessionRecorder::WriteData(std::string_view bytes) {
  if (bytes.empty()) {
    Write("data\n");
    return;
  }
  std::string lines;
  for (size_t at = 0; at < bytes.size(); at += kDataLineBytes) {
    lines += "data " + EncodeBase64(bytes.substr(at, kDataLineBytes)) + "\n";
  }
  Write(lines);
}

void SessionRecorder::WriteDirectory(const std::string& path) {
  if (path == lastDirectory_) return;
  lastDirectory_ = path;
  Write("directory " + EscapeArgument(path) + "\n");
}

const std::string* SessionRecorder::Known(const std::string& name) const {
  const auto found = known_.find(name);
  return found == known_.end() ? nullptr : &found->second;
}

void SessionRecorder::ClockRead(const std::string& text) {
  clockChanged_ = !lastClock_.empty() && text != lastClock_;
  if (lastClock_.empty()) {
    Write("clock " + StartClock(text) + "\n");
  } else if (clockChanged_) {
    Write("tick " + std::to_string(ClockStep(lastClock_, text)) + "\n");
  }
  lastClock_ = text;
}

void SessionRecorder::KeyTaken(const KeyText& key) {
  afterEmptyPoll_ = false;
  Write(KeyLine(key) + "\n");
}

void SessionRecorder::NothingPolled() {
  // On replay a poll ends empty only on a tick or a "poll" line, so the
  // replay's polls match the window's one for one, save that a run of
  // empty polls seeing one clock text is one: after an empty poll, the
  // next empty poll without a tick changes nothing the game holds. Every
  // other empty poll may count a second: the session's first (the game's
  // first look at the clock), and the first after a key, a prompt or a key
  // wait during which the clock moved (the key loop counts that change at
  // its first poll after them, empty or not).
  if (!clockChanged_ && !afterEmptyPoll_) Write("poll\n");
  afterEmptyPoll_ = true;
}

void SessionRecorder::KeyPressWaitEnded() {
  // Whatever key ended the wait: a character key is queued and recorded
  // when the game takes it, and on replay "modifier" ends the wait as
  // the press did.
  afterEmptyPoll_ = false;
  Write("modifier\n");
}

void SessionRecorder::Listed(const std::string& path, const std::vector<DirectoryEntry>& matches) {
  // Behaviour: Recordings carry the level files
  // (the names a listing showed, and no others)
  WriteDirectory(path);
  std::string lines = "listing\n";
  for (const DirectoryEntry& entry : matches) {
    lines += "entry " + EscapeArgument(entry.name + (entry.isDirectory ? "/" : "")) + "\n";
  }
  Write(lines);
}

void SessionRecorder::ListingFailed(const std::string& path, int code) {
  WriteDirectory(path);
  Write("listing\nfault " + std::to_string(code) + "\n");
}

void SessionRecorder::FreeSpaceListed(int64_t bytes) {
  Write("free " + std::to_string(bytes) + "\n");
}

void SessionRecorder::Finish() {
  Write("# The session ended here.\n");
  finished_ = true;
}

void SessionRecorder::Stopped(const std::string& why) {
  Write("# The game stopped here: " + EscapeArgument(why) + "\n");
  finished_ = true;
}

namespace {

constexpr char kRecording[] = "the recording";

}  // namespace

DescriptorSink::DescriptorSink(int fd) : fd_(fd) {
  const std::optional<os::OpenAs> open = os::DescribeDescriptor(fd);
  cutsBack_ = open && open->regularFile && !open->appending;
}

void DescriptorSink::Append(std::string_view lines) {
  if (!fd_.valid() || failure_) return;
  // Behaviour: Recording into a file
  // (a write that fails part way, on a full disk, is cut back off, so that
  // the recording ends on its last whole event and replays up to it)
  const std::optional<int64_t> start = cutsBack_ ? os::PositionOf(fd_.get()) : std::nullopt;
  try {
    os::WriteAll(fd_.get(), lines, kRecording);
  } catch (const os::Error& e) {
    failure_ = e;
    try {
      if (start) os::CutAt(fd_.get(), *start, kRecording);
    } catch (const os::Error&) {
      // The first failure is the one reported.
    }
  }
}

std::optional<os::Error> DescriptorSink::Close() {
  try {
    fd_.Close(kRecording);
  } catch (const os::Error& e) {
    if (!failure_) failure_ = e;
  }
  return failure_;
}

}  // namespace pw
