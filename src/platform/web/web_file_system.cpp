#include "platform/web/web_file_system.h"

#include <emscripten.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <utility>

#include "os/error.h"
#include "os/replacement.h"
#include "platform/error.h"
#include "platform/web/browser_file_names.h"

// Newlines inside EM_JS bodies become spaces, so they hold no // comments.

// clang-format off
EM_ASYNC_JS(int, PageMountLevels, (const char* dirText), {
  const dir = UTF8ToString(dirText);
  FS.mkdirTree(dir);
  let kept = false;
  if (Module.page.storageExists()) {
    FS.mount(IDBFS, {}, dir);
    await Module.page.adoptLevelDatabase(IDBFS, FS.lookupPath(dir).node.mount.mountpoint);
    kept = await new Promise((resolve) => FS.syncfs(true, (error) => resolve(!error)));
  }
  Module.page.shippedWrites = await Module.page.planShippedLevels(FS, dir);
  Module.page.shippedWritten = [];
  return kept ? 1 : 0;
});
EM_JS(int, PageShippedWrites, (), { return Module.page.shippedWrites.length; });
EM_JS(int, PageShippedPathBytes, (int i), { return lengthBytesUTF8(Module.page.shippedWrites[i].path) + 1; });
EM_JS(int, PageShippedSize, (int i), { return Module.page.shippedWrites[i].bytes.length; });
EM_JS(int, PageCopyShippedWrite, (int i, char* path, int pathBytes, uint8_t* bytes), {
  const write = Module.page.shippedWrites[i];
  stringToUTF8(write.path, path, pathBytes);
  HEAPU8.set(write.bytes, bytes);
  return write.record ? 1 : 0;
});
EM_JS(void, PageShippedWritten, (int i), { Module.page.shippedWritten.push(Module.page.shippedWrites[i].path); });
EM_JS(void, PagePersistShipped, (), {
  const written = Module.page.shippedWritten;
  Module.page.shippedWrites = Module.page.shippedWritten = null;
  Module.page.persistInBackground(FS, IDBFS, written);
});
EM_JS(void, PageForgetShipped, (), { Module.page.shippedWrites = Module.page.shippedWritten = null; });

EM_ASYNC_JS(int, PagePersistLevel, (const char* pathText), {
  return await Module.page.persistFiles(FS, IDBFS, [UTF8ToString(pathText)]);
});

EM_ASYNC_JS(int, PageRefreshLevels, (), {
  return await Module.page.refreshFiles(FS) ? 1 : 0;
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
// (page/level_storage.js). A save the storage did not take is refused,
// also when the storage is found out of use by it (`lost` is called).
class PersistingOutputFile : public OutputFile {
 public:
  PersistingOutputFile(std::unique_ptr<OutputFile> file, std::string path, std::function<void()> lost)
      : file_(std::move(file)), path_(std::move(path)), lost_(std::move(lost)) {}
  void Write(std::string_view bytes) override { file_->Write(bytes); }
  void Commit() override {
    file_->Commit();
    const int kept = PagePersistLevel(path_.c_str());
    if (kept < 0) lost_();
    if (kept <= 0) Raise(kDeviceIoError);
  }

 private:
  std::unique_ptr<OutputFile> file_;
  std::string path_;
  std::function<void()> lost_;
};

constexpr const char* kNoStorage =
    "pushwright: the browser keeps no files; saved levels last until the page closes\n";

}  // namespace

WebFileSystem::WebFileSystem(std::string dir, std::optional<int64_t> freeBytes)
    : PosixFileSystem(dir, std::nullopt, ThePageSystem()), dir_(std::move(dir)), freeBytes_(freeBytes) {}

bool WebFileSystem::Mount() {
  const bool kept = PageMountLevels(dir_.c_str()) != 0;
  // The page decides what the shipped levels need (shipped_levels.js); the
  // files are written here, with the one replacement of a file.
  // (the page plans and the game writes in one go: nothing else writes
  // into this page's copy of the directory meanwhile)
  constexpr int kRecord = 1;
  bool everyLevel = true;
  const int writes = PageShippedWrites();
  for (int i = 0; i < writes; ++i) {
    std::string path(static_cast<size_t>(PageShippedPathBytes(i)), '\0');
    std::string bytes(static_cast<size_t>(PageShippedSize(i)), '\0');
    const int kind = PageCopyShippedWrite(i, path.data(), static_cast<int>(path.size()),
                                          reinterpret_cast<uint8_t*>(bytes.data()));
    path.resize(path.find('\0'));
    // A record naming a level that was not written would keep it from its
    // updates: it is written only after all of them.
    if (kind == kRecord && !everyLevel) continue;
    try {
      os::ReplaceFile(path, bytes, {}, ThePageSystem());
      PageShippedWritten(i);
    } catch (const os::Error& error) {
      everyLevel = false;
      std::cerr << "pushwright: " << error.what() << "\n";
    }
  }
  // Written through while the game starts (level_storage.js has every
  // later read and save wait for it, and fails them when it failed).
  storageWorks_ = kept;
  if (kept)
    PagePersistShipped();
  else
    PageForgetShipped();
  if (!storageWorks_) std::cerr << kNoStorage;
  return storageWorks_;
}

void WebFileSystem::StopUsingStorage() {
  if (!storageWorks_) return;
  storageWorks_ = false;
  std::cerr << kNoStorage;
}

void WebFileSystem::TakeInStorage() {
  if (storageWorks_ && PageRefreshLevels() == 0) StopUsingStorage();
}

// Behaviour: Open pages share the levels
std::unique_ptr<InputFile> WebFileSystem::OpenRead(std::string_view name) {
  TakeInStorage();  // what other pages saved
  return PosixFileSystem::OpenRead(name);
}

std::unique_ptr<OutputFile> WebFileSystem::OpenReplace(std::string_view name) {
  std::unique_ptr<OutputFile> file = PosixFileSystem::OpenReplace(name);
  if (!storageWorks_) return file;  // nothing to write through to
  return std::make_unique<PersistingOutputFile>(std::move(file), PathOf(name),
                                                [this] { StopUsingStorage(); });
}

std::vector<DirectoryEntry> WebFileSystem::ListDirectory() {
  TakeInStorage();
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
