/*
 * Replays file operations from queues that the constructor sorts out of a recording: by name for
 * reads and saves, in one line for listings and for free space. Each operation takes the front
 * answer of its queue and either serves it or raises the recorded error at the recorded stage.
 * known_ joins reads to saves, since a committed save or a read with bytes supplies later reads
 * that carry none. The files opened for saving refer to known_, so they must not outlive this
 * object.
 */
#include "platform/headless/recorded_file_system.h"

#include <algorithm>
#include <cstring>

#include "os/shown_text.h"
#include "platform/error.h"

namespace pw {
namespace {

using Stage = FileAnswer::Stage;
using Bytes = std::shared_ptr<const std::string>;

// The bytes the recorded session read, then the end or the recorded fault.
// The bytes are shared with the file system's copy: an open costs what the
// game reads of them, never a copy of the whole file.
class AnsweredInput : public InputFile {
 public:
  AnsweredInput(std::shared_ptr<const std::string> bytes, int faultCode)
      : bytes_(std::move(bytes)), faultCode_(faultCode) {}

  size_t Read(char* buffer, size_t capacity) override {
    // The fault waits until the bytes are used up: with 10 bytes and a buffer of 8, the calls
    // return 8, then 2, and the third raises. Without a fault the third returns 0, the end of the
    // file.
    const size_t count = std::min(capacity, bytes_->size() - position_);
    if (count == 0 && faultCode_ != 0) Raise(faultCode_);
    std::memcpy(buffer, bytes_->data() + position_, count);
    position_ += count;
    return count;
  }

 private:
  std::shared_ptr<const std::string> bytes_;
  size_t position_ = 0;
  int faultCode_;
};

// A save kept in memory, raising where the recorded save raised.
class AnsweredOutput : public OutputFile {
 public:
  AnsweredOutput(std::map<std::string, Bytes>& known, std::string name, Stage stage, int code)
      : known_(known), name_(std::move(name)), stage_(stage), code_(code) {}

  void Write(std::string_view bytes) override {
    // Raised before anything is gathered, so a save that fails here never reaches known_.
    if (stage_ == Stage::kWrite) Raise(code_);
    bytes_.append(bytes);
  }
  void Commit() override {
    if (stage_ == Stage::kCommit) Raise(code_);
    // A new string takes the place of the old one instead of changing it; a file still open on the
    // old bytes reads on undisturbed.
    known_[name_] = std::make_shared<const std::string>(std::move(bytes_));
  }

 private:
  std::map<std::string, Bytes>& known_;
  std::string name_;
  Stage stage_;
  int code_;
  std::string bytes_;
};

}  // namespace

RecordedFileSystem::RecordedFileSystem(const Recording& recording, FileSystem& fallback, Complaint complain)
    : directory_(recording.directory), fallback_(fallback), complain_(std::move(complain)) {
  // Answers keep the order of the recording within each queue, which is what pairs the second read
  // of a name with its second answer.
  for (const FileAnswer& answer : recording.answers) {
    switch (answer.kind) {
      case FileAnswer::Kind::kRead:
        reads_[answer.name].push_back(answer);
        // Only a read answer sets this flag. A script with no reads passes whatever it has no
        // answer for to the fallback without a complaint.
        isRecording_ = true;
        break;
      case FileAnswer::Kind::kWrite: writes_[answer.name].push_back(answer); break;
      case FileAnswer::Kind::kListing: listings_.push_back(answer); break;
      case FileAnswer::Kind::kFree: frees_.push_back(answer.freeBytes); break;
    }
  }
}

void RecordedFileSystem::Complain(const std::string& key, const std::string& message) {
  // The insert succeeds only the first time a key is seen, which limits each key to one message.
  // The keys start with "read" or "write", so a name can be reported once for each.
  if (complained_.insert(key).second && complain_) complain_(message);
}

std::unique_ptr<InputFile> RecordedFileSystem::OpenRead(std::string_view name) {
  const std::string key(name);
  std::deque<FileAnswer>& answers = reads_[key];
  const auto fromDirectory = [&](const std::string& why) {
    if (isRecording_) Complain("read " + key, why + "; it is read from the level directory");
    return fallback_.OpenRead(name);
  };
  if (answers.empty()) return fromDirectory("the recording lacks the level file " + os::ShownText(key));
  FileAnswer answer = std::move(answers.front());
  // The answer is used up before its fault is raised, so that another try at the same file meets
  // the next one.
  answers.pop_front();
  if (answer.faultStage == Stage::kOpen) Raise(answer.faultCode);
  const auto known = known_.find(key);
  Bytes bytes;
  // A read fault without data gets an empty string, so the first Read raises. It leaves known_
  // alone, since the bytes the file held are not recorded; bytes that are given do replace the
  // known ones, even when a fault follows them.
  if (answer.bytes || answer.faultStage == Stage::kRead) {
    const bool given = answer.bytes.has_value();
    bytes = std::make_shared<const std::string>(given ? std::move(*answer.bytes) : std::string());
    if (given) known_[key] = bytes;
  } else if (known != known_.end()) {
    bytes = known->second;
  } else {
    return fromDirectory("the recording lacks the bytes of " + os::ShownText(key) + " (line " +
                         std::to_string(answer.line) + ")");
  }
  // An open fault has been raised by now, so the only fault left to hand on is one of the read
  // stage.
  return std::make_unique<AnsweredInput>(std::move(bytes),
                                         answer.faultStage == Stage::kRead ? answer.faultCode : 0);
}

std::unique_ptr<OutputFile> RecordedFileSystem::OpenReplace(std::string_view name) {
  const std::string key(name);
  std::deque<FileAnswer>& answers = writes_[key];
  if (answers.empty()) {
    // Without a recording the save goes to the real directory.
    if (!isRecording_) return fallback_.OpenReplace(name);
    // A replay never writes into the player's directory for a recording.
    // A name the rules refuse is refused as anywhere, and nothing is kept.
    const std::string lacking = "the recording has no save of " + os::ShownText(key) + " here; ";
    try {
      CheckFileName(name);
    } catch (const PlatformError& error) {
      Complain("write " + key, lacking + "the name is refused as in any directory (error " +
                                   std::to_string(error.code()) + "), and nothing is kept");
      throw;
    }
    Complain("write " + key, lacking + "the replay keeps it in memory");
    return std::make_unique<AnsweredOutput>(known_, key, Stage::kNone, 0);
  }
  const FileAnswer answer = std::move(answers.front());
  answers.pop_front();
  if (answer.faultStage == Stage::kOpen) Raise(answer.faultCode);
  // The stage and code travel with the file, which raises them in its own Write or Commit; with no
  // fault recorded the save simply ends up in known_.
  return std::make_unique<AnsweredOutput>(known_, key, answer.faultStage, answer.faultCode);
}

std::string RecordedFileSystem::DirectoryPath() {
  return directory_ ? *directory_ : fallback_.DirectoryPath();
}

std::vector<DirectoryEntry> RecordedFileSystem::ListDirectory() {
  if (listings_.empty()) {
    if (isRecording_) Complain("listing", "the recording lacks a listing; the level directory is listed");
    return fallback_.ListDirectory();
  }
  const FileAnswer answer = std::move(listings_.front());
  listings_.pop_front();
  if (answer.faultStage == Stage::kOpen) Raise(answer.faultCode);
  return answer.entries;
}

int64_t RecordedFileSystem::FreeBytes() {
  // Once the queue is empty the last figure is repeated: with 5000 and 4200 recorded, the calls
  // give 5000, 4200, 4200. The fallback is asked only if no figure was ever recorded.
  if (!frees_.empty()) {
    lastFree_ = frees_.front();
    frees_.pop_front();
  }
  return lastFree_ ? *lastFree_ : fallback_.FreeBytes();
}

}  // namespace pw
