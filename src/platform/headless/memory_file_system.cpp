/*
 * Keeps whole files in one map from path to bytes, and directories in a set beside it. Both kinds
 * of open go through CheckPath first. A reader works on its own copy, while a writer gathers bytes
 * in itself and touches the map only in Commit. Writers hold a reference to that map, so they must
 * not outlive the file system.
 */
#include "platform/headless/memory_file_system.h"

#include <algorithm>

#include "platform/error.h"

namespace pw {
namespace {

// Holds its own copy of the bytes, so that the file may be replaced or
// removed while it is read.
class OwnedInputFile : public InputFile {
 public:
  explicit OwnedInputFile(std::string bytes) : bytes_(std::move(bytes)), reader_(bytes_) {}
  size_t Read(char* buffer, size_t capacity) override { return reader_.Read(buffer, capacity); }

 private:
  // Stays declared before reader_: members are built in this order, and reader_ is constructed
  // from these bytes.
  std::string bytes_;
  MemoryInputFile reader_;
};

class MemoryOutputFile : public OutputFile {
 public:
  MemoryOutputFile(std::map<std::string, std::string>& files, std::string name)
      : files_(files), name_(std::move(name)) {}
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  void Commit() override { files_[name_] = std::move(bytes_); }

 private:
  std::map<std::string, std::string>& files_;
  std::string name_;
  std::string bytes_;
};

// "a/b/c" gives "a/b"; a name without a slash gives an empty string, which CheckPath takes as the
// top directory.
std::string ParentOf(std::string_view name) {
  const size_t slash = name.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash));
}

}  // namespace

void MemoryFileSystem::CheckPath(std::string_view name) const {
  CheckFileName(name);
  // An absolute name leads out of the directory, to one it does not have.
  if (name.starts_with('/')) Raise(kPathNotFound);
  const std::string parent = ParentOf(name);
  if (!parent.empty() && directories_.count(parent) == 0) Raise(kPathNotFound);
  if (directories_.count(std::string(name)) != 0) Raise(kPathFileAccessError);
}

std::unique_ptr<InputFile> MemoryFileSystem::OpenRead(std::string_view name) {
  CheckPath(name);
  const auto file = files_.find(std::string(name));
  if (file == files_.end()) Raise(kFileNotFound);
  return std::make_unique<OwnedInputFile>(file->second);
}

std::unique_ptr<OutputFile> MemoryFileSystem::OpenReplace(std::string_view name) {
  // A missing parent directory is an error here, whereas Put creates it.
  CheckPath(name);
  return std::make_unique<MemoryOutputFile>(files_, std::string(name));
}

std::vector<DirectoryEntry> MemoryFileSystem::ListDirectory() {
  std::vector<DirectoryEntry> entries;
  // Only the top level is listed, as a slash in a name means it lies deeper. Files come first,
  // then directories, each group in byte order.
  for (const auto& [name, bytes] : files_) {
    if (name.find('/') == std::string::npos) entries.push_back({name, false});
  }
  for (const std::string& name : directories_) {
    if (name.find('/') == std::string::npos) entries.push_back({name, true});
  }
  return entries;
}

void MemoryFileSystem::Put(const std::string& name, std::string bytes) {
  // Walks up the path: for "a/b/c" it inserts "a/b", then "a", and stops when no parent is left.
  for (std::string parent = ParentOf(name); !parent.empty(); parent = ParentOf(parent)) {
    directories_.insert(parent);
  }
  files_[name] = std::move(bytes);
}

std::optional<std::string> MemoryFileSystem::Get(const std::string& name) const {
  const auto file = files_.find(name);
  if (file == files_.end()) return std::nullopt;
  return file->second;
}

std::vector<std::string> MemoryFileSystem::FileNames() const {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files_) names.push_back(name);
  return names;
}

}  // namespace pw
