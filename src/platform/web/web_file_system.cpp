#include "platform/web/web_file_system.h"

#include <emscripten.h>

#include <cmath>
#include <utility>

#include "platform/error.h"
#include "platform/web/browser_file_names.h"

// Newlines inside EM_JS bodies become spaces, so they hold no // comments.

// clang-format off
EM_ASYNC_JS(int, PageMountLevels, (const char* dirText), {
  const dir = UTF8ToString(dirText);
  FS.mkdirTree(dir);
  FS.mount(IDBFS, {}, dir);
  const kept = await new Promise((resolve) => FS.syncfs(true, (error) => resolve(!error)));
  const written = await Module.page.copyShippedLevels(FS, dir);
  return kept && await Module.page.persistFiles(FS, IDBFS, written) ? 1 : 0;
});

EM_ASYNC_JS(int, PagePersistLevel, (const char* pathText), {
  return await Module.page.persistFiles(FS, IDBFS, [UTF8ToString(pathText)]) ? 1 : 0;
});

EM_ASYNC_JS(void, PageRefreshLevels, (), {
  await Module.page.refreshFiles(FS);
});

EM_ASYNC_JS(double, PageStorageFree, (), {
  if (!navigator.storage || !navigator.storage.estimate) return -1;
  try {
    const estimate = await navigator.storage.estimate();
    return Math.max(0, estimate.quota - estimate.usage);
  } catch (error) {
    return -1;
  }
});
// clang-format on

namespace pw {
namespace {

// The browser's file system is memory, and its fsync would write the whole
// level directory through to the browser's storage, over what the game's
// other pages saved since; each saved file is written through by itself
// (PersistingOutputFile).
class PageSystem : public os::System {
 public:
  int Sync(int) override { return 0; }
};

os::System& ThePageSystem() {
  static PageSystem system;
  return system;
}

// A save written through to the browser's storage on Commit: that file
// alone, since other pages of the game may have saved others meanwhile
// (page/level_storage.js).
class PersistingOutputFile : public OutputFile {
 public:
  PersistingOutputFile(std::unique_ptr<OutputFile> file, std::string path)
      : file_(std::move(file)), path_(std::move(path)) {}
  void Write(std::string_view bytes) override { file_->Write(bytes); }
  void Commit() override {
    file_->Commit();
    if (PagePersistLevel(path_.c_str()) == 0) Raise(kDeviceIoError);
  }

 private:
  std::unique_ptr<OutputFile> file_;
  std::string path_;
};

}  // namespace

WebFileSystem::WebFileSystem(std::string dir, std::optional<int64_t> freeBytes)
    : PosixFileSystem(dir, std::nullopt, ThePageSystem()), dir_(std::move(dir)), freeBytes_(freeBytes) {}

bool WebFileSystem::Mount() {
  storageWorks_ = PageMountLevels(dir_.c_str()) != 0;
  return storageWorks_;
}

// Behaviour: Open pages share the levels
std::unique_ptr<InputFile> WebFileSystem::OpenRead(std::string_view name) {
  if (storageWorks_) PageRefreshLevels();  // what other pages saved
  return PosixFileSystem::OpenRead(name);
}

std::unique_ptr<OutputFile> WebFileSystem::OpenReplace(std::string_view name) {
  std::unique_ptr<OutputFile> file = PosixFileSystem::OpenReplace(name);
  if (!storageWorks_) return file;  // nothing to write through to
  return std::make_unique<PersistingOutputFile>(std::move(file), PathOf(name));
}

std::vector<DirectoryEntry> WebFileSystem::ListDirectory() {
  if (storageWorks_) PageRefreshLevels();
  return PosixFileSystem::ListDirectory();
}

std::string WebFileSystem::SystemName(std::string_view name) const {
  return BrowserFileName(name);
}

std::string WebFileSystem::GameName(std::string_view systemName) const {
  return GameFileName(systemName);
}

int64_t WebFileSystem::FreeBytes() {
  if (freeBytes_) return *freeBytes_;
  const double estimate = PageStorageFree();
  if (estimate >= 0 && estimate < 9.2e18) return static_cast<int64_t>(std::floor(estimate));
  return PosixFileSystem::FreeBytes();
}

}  // namespace pw
