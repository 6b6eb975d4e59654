#pragma once

// The file system of a recorded session (recording_files.cpp): every call
// goes on to the real one, and what the game met is written to the
// recording. It sees of its recorder only the log below.

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace pw {

// What the recording file system writes to and asks of a recording.
class RecordingLog {
 public:
  virtual ~RecordingLog() = default;
  // Appends whole lines (nothing once the recording has its closing line).
  virtual void Write(std::string_view lines) = 0;
  // "data" lines holding `bytes` (one bare "data" line for none).
  virtual void WriteData(std::string_view bytes) = 0;
  // The bytes the game last read from or wrote to `name`; nullptr if none.
  virtual const std::string* Known(const std::string& name) const = 0;
  // `bytes` are now what the game knows of `name`.
  virtual void SetKnown(const std::string& name, std::string bytes) = 0;
};

// The recording file system over `inner`, writing to `log`; both must
// outlive it.
std::unique_ptr<FileSystem> MakeRecordingFiles(RecordingLog& log, FileSystem& inner);

}  // namespace pw
