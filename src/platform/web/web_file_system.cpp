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
  const sync = (populate) => new Promise((resolve) => FS.syncfs(populate, (error) => resolve(!error)));
  FS.mkdirTree(dir);
  FS.mount(IDBFS, {}, dir);
  const kept = await sync(true);
  const changed = await Module.page.copyShippedLevels(FS, dir);
  return kept && (!changed || await sync(false)) ? 1 : 0;
});

EM_ASYNC_JS(int, PagePersistLevels, (), {
  return await new Promise((resolve) => FS.syncfs(false, (error) => resolve(error ? 0 : 1)));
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

// A save written through to the browser's storage on Commit. The commit's
// fsync calls already write the mount through under ASYNCIFY, but report
// no failure; the sync after them does.
class PersistingOutputFile : public OutputFile {
 public:
  explicit PersistingOutputFile(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {}
  void Write(std::string_view bytes) override { file_->Write(bytes); }
  void Commit() override {
    file_->Commit();
    if (PagePersistLevels() == 0) Raise(kDeviceIoError);
  }

 private:
  std::unique_ptr<OutputFile> file_;
};

}  // namespace

WebFileSystem::WebFileSystem(std::string dir, std::optional<int64_t> freeBytes)
    : PosixFileSystem(dir), dir_(std::move(dir)), freeBytes_(freeBytes) {}

bool WebFileSystem::Mount() {
  storageWorks_ = PageMountLevels(dir_.c_str()) != 0;
  return storageWorks_;
}

std::unique_ptr<OutputFile> WebFileSystem::OpenReplace(std::string_view name) {
  std::unique_ptr<OutputFile> file = PosixFileSystem::OpenReplace(name);
  if (!storageWorks_) return file;  // nothing to write through to
  return std::make_unique<PersistingOutputFile>(std::move(file));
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
