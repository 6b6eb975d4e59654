#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "os/descriptor.h"
#include "os/error.h"
#include "platform/file_system.h"
#include "platform/recording_files.h"
#include "platform/session_observer.h"

namespace pw {

// Where a recording goes, line by line as the session is played.
class RecordingSink {
 public:
  virtual ~RecordingSink() = default;
  // Appends whole lines. Raises nothing: a sink keeps its first failure
  // for its owner to report, and the game plays on.
  virtual void Append(std::string_view lines) = 0;
};

// Records a session as a key script that pushwright-replay plays to the
// same screens (docs/replay.md): the keys in the order the game took them,
// a tick before the key wherever the clock text changed, the start time,
// the listings and, as the game first met them, the bytes of the level
// files it read. Every line goes to the sink at once, so a crash keeps
// the session up to the key that caused it.
class SessionRecorder : public SessionObserver, private RecordingLog {
 public:
  // `files` is the session's file system; the game must be given files(),
  // which passes every call on to it and records what the game read.
  // `program` ("pushwright 0.2.0") is named in the opening comment.
  SessionRecorder(RecordingSink& sink, FileSystem& files, std::string_view program);
  ~SessionRecorder() override;
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  FileSystem& files();

  void ClockRead(const std::string& text) override;
  void KeyTaken(const KeyText& key) override;
  void NothingPolled() override;
  void KeyPressWaitEnded() override;
  void Listed(const std::string& path, const std::vector<DirectoryEntry>& matches) override;
  void ListingFailed(const std::string& path, int code) override;
  void FreeSpaceListed(int64_t bytes) override;

  // The closing line: the session ended ("e", the window closed). Nothing
  // is recorded after it.
  void Finish();
  // The closing line of a game stopped by a failure it did not expect.
  void Stopped(const std::string& why);

 private:
  // The log its file system writes to (recording_files.h).
  void Write(std::string_view lines) override;
  void WriteData(std::string_view bytes) override;
  const std::string* Known(const std::string& name) const override;
  void SetKnown(const std::string& name, std::string bytes) override { known_[name] = std::move(bytes); }

  void WriteDirectory(const std::string& path);

  RecordingSink& sink_;
  std::unique_ptr<FileSystem> files_;
  std::string lastClock_;
  bool afterEmptyPoll_ = false;  // the latest keyboard read was a poll that found no key
  bool clockChanged_ = false;    // at the latest keyboard read
  std::string lastDirectory_;
  std::map<std::string, std::string> known_;
  bool finished_ = false;
};

// A sink writing to an open file descriptor with one write per append (no
// buffer a crash could lose). In a regular file an append that fails part
// way is cut off again, so that the file ends on a whole append. Closes the
// descriptor when destroyed.
class DescriptorSink : public RecordingSink {
 public:
  explicit DescriptorSink(int fd);
  DescriptorSink(const DescriptorSink&) = delete;
  DescriptorSink& operator=(const DescriptorSink&) = delete;

  void Append(std::string_view lines) override;
  // Closes the descriptor; the first failure of a write or of the close,
  // if any.
  std::optional<os::Error> Close();

 private:
  os::Descriptor fd_;
  std::optional<os::Error> failure_;  // the first
  bool cutsBack_ = false;             // a regular file, not opened for appending
};

}  // namespace pw
