// The file system of a recorded session: every call goes on to the real
// one; what the game met is written to the recording (docs/replay.md).

#include "platform/recording_files.h"

#include <type_traits>

#include "platform/error.h"
#include "platform/script_format.h"

namespace pw {

namespace {

// Behaviour: Recordings carry the level files
// A level file being read. While the bytes agree with what the game met in
// the file before, nothing is written ("read NAME" alone replays them);
// from the first byte that differs, or at an end that comes sooner, every
// byte read so far is written as data, and each later read as it happens.
class RecordedInput : public InputFile {
 public:
  RecordedInput(RecordingLog& log, std::string name, std::unique_ptr<InputFile> inner)
      : log_(log), name_(std::move(name)), inner_(std::move(inner)) {
    writing_ = log_.Known(name_) == nullptr;
  }
  // Once data was written, what the game met in the file is what it read:
  // taken over once here, not copied at every read.
  ~RecordedInput() override {
    if (wroteData_) log_.SetKnown(name_, std::move(read_));
  }

  size_t Read(char* buffer, size_t capacity) override {
    size_t got = 0;
    try {
      got = inner_->Read(buffer, capacity);
    } catch (const PlatformError& error) {
      StartWriting();  // the data lines hold exactly the bytes before the fault
      log_.Write("fault " + std::to_string(error.code()) + " read\n");
      throw;
    }
    const std::string_view chunk(buffer, got);
    if (!writing_ && Agrees(chunk)) {
      read_.append(chunk);
      return got;
    }
    StartWriting();
    read_.append(chunk);
    if (got > 0 || !wroteData_) Record(chunk);  // an end before any byte: a bare "data"
    return got;
  }

 private:
  // Whether `chunk` (empty: the end) continues what the game met before.
  bool Agrees(std::string_view chunk) const {
    const std::string& known = *log_.Known(name_);
    if (chunk.empty()) return read_.size() == known.size();
    return known.size() >= read_.size() + chunk.size() &&
           known.compare(read_.size(), chunk.size(), chunk) == 0;
  }

  void StartWriting() {
    if (writing_) return;
    writing_ = true;
    if (!read_.empty()) Record(read_);
  }

  // Writes bytes read as data; the data so far is then what the game knows
  // (taken over when the file closes).
  void Record(std::string_view bytes) {
    log_.WriteData(bytes);
    wroteData_ = true;
  }

  RecordingLog& log_;
  std::string name_;
  std::unique_ptr<InputFile> inner_;
  std::string read_;  // every byte the game read so far
  bool writing_ = false;
  bool wroteData_ = false;
};

// A replacement being written: its faults are recorded, and on a commit its
// bytes become what the game knows of the file.
class RecordedOutput : public OutputFile {
 public:
  RecordedOutput(RecordingLog& log, std::string name, std::unique_ptr<OutputFile> inner)
      : log_(log), name_(std::move(name)), inner_(std::move(inner)) {}

  void Write(std::string_view bytes) override {
    Recorded([&] { inner_->Write(bytes); }, "write");
    written_.append(bytes);
  }

  void Commit() override {
    Recorded([&] { inner_->Commit(); }, "commit");
    log_.SetKnown(name_, std::move(written_));
  }

 private:
  template <typename Call>
  void Recorded(Call call, const char* stage) {
    try {
      call();
    } catch (const PlatformError& error) {
      log_.Write("fault " + std::to_string(error.code()) + " " + stage + "\n");
      throw;
    }
  }

  RecordingLog& log_;
  std::string name_;
  std::unique_ptr<OutputFile> inner_;
  std::string written_;
};

class RecordingFiles : public FileSystem {
 public:
  RecordingFiles(RecordingLog& log, FileSystem& inner) : log_(log), inner_(inner) {}

  std::unique_ptr<InputFile> OpenRead(std::string_view name) override {
    log_.Write("read " + EscapeArgument(name) + "\n");
    std::unique_ptr<InputFile> file = Opened(log_, [&] { return inner_.OpenRead(name); });
    return std::make_unique<RecordedInput>(log_, std::string(name), std::move(file));
  }

  std::unique_ptr<OutputFile> OpenReplace(std::string_view name) override {
    log_.Write("write " + EscapeArgument(name) + "\n");
    std::unique_ptr<OutputFile> file = Opened(log_, [&] { return inner_.OpenReplace(name); });
    return std::make_unique<RecordedOutput>(log_, std::string(name), std::move(file));
  }

  std::string DirectoryPath() override { return inner_.DirectoryPath(); }
  std::vector<DirectoryEntry> ListDirectory() override { return inner_.ListDirectory(); }
  int64_t FreeBytes() override { return inner_.FreeBytes(); }

 private:
  // Records the code an open raised.
  template <typename Open>
  static std::invoke_result_t<Open> Opened(RecordingLog& log, Open open) {
    try {
      return open();
    } catch (const PlatformError& error) {
      log.Write("fault " + std::to_string(error.code()) + "\n");
      throw;
    }
  }

  RecordingLog& log_;
  FileSystem& inner_;
};

}  // namespace

std::unique_ptr<FileSystem> MakeRecordingFiles(RecordingLog& log, FileSystem& inner) {
  return std::make_unique<RecordingFiles>(log, inner);
}

}  // namespace pw
