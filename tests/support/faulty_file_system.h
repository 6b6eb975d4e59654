#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace pw::test {

// Wraps a file system and breaks it on request, to show what the game does
// when a disk fails under it:
// - writes of a replacement fail with an errno once a chosen byte is
//   reached: the bytes before it are written through, then the write
//   raises the errno's code (ENOSPC 61, EIO 57); a failure byte at or past
//   the end fails the commit instead, as a late fsync error would;
// - an action runs right after every listing, to change the directory
//   between the listing and the open that follows it.
class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  void FailWritesAt(size_t byte, int err) { fault_ = Fault{byte, err}; }
  void StopFailing() { fault_.reset(); }
  void AfterListing(std::function<void()> action) { afterListing_ = std::move(action); }

  std::unique_ptr<InputFile> OpenRead(std::string_view name) override { return inner_.OpenRead(name); }
  std::unique_ptr<OutputFile> OpenReplace(std::string_view name) override;
  std::string DirectoryPath() override { return inner_.DirectoryPath(); }
  std::vector<DirectoryEntry> ListDirectory() override;
  int64_t FreeBytes() override { return inner_.FreeBytes(); }

 private:
  struct Fault {
    size_t byte;
    int err;
  };
  FileSystem& inner_;
  std::optional<Fault> fault_;
  std::function<void()> afterListing_;
};

}  // namespace pw::test
