/*
 * Hands out output files that pass bytes on to the real file up to a chosen byte and then raise an
 * error, and runs an action after each listing is read.
 */
#include "support/faulty_file_system.h"

#include "platform/error.h"

namespace pw::test {
namespace {

class FailingOutputFile : public OutputFile {
 public:
  FailingOutputFile(std::unique_ptr<OutputFile> inner, std::string name, size_t failAt, int err)
      : inner_(std::move(inner)), name_(std::move(name)), failAt_(failAt), err_(err) {}

  // With failAt_ 10 and 8 bytes written, a write of 5 passes on 2 and raises. A later write passes
  // on none and raises again.
  void Write(std::string_view bytes) override {
    if (written_ + bytes.size() <= failAt_) {
      inner_->Write(bytes);
      written_ += bytes.size();
      return;
    }
    const size_t before = failAt_ - written_;
    inner_->Write(bytes.substr(0, before));
    written_ += before;
    Raise(ErrorCodeFromErrno(err_, name_));
  }

  void Commit() override {
    if (written_ >= failAt_) Raise(ErrorCodeFromErrno(err_, name_));
    inner_->Commit();
  }

 private:
  std::unique_ptr<OutputFile> inner_;
  std::string name_;
  size_t failAt_;
  int err_;
  size_t written_ = 0;
};

}  // namespace

std::unique_ptr<OutputFile> FaultyFileSystem::OpenReplace(std::string_view name) {
  std::unique_ptr<OutputFile> file = inner_.OpenReplace(name);
  // The fault is copied into the file, so changing it later doesn't affect files already open.
  if (!fault_) return file;
  return std::make_unique<FailingOutputFile>(std::move(file), std::string(name), fault_->byte, fault_->err);
}

std::vector<DirectoryEntry> FaultyFileSystem::ListDirectory() {
  std::vector<DirectoryEntry> entries = inner_.ListDirectory();
  if (afterListing_) afterListing_();
  return entries;
}

}  // namespace pw::test
