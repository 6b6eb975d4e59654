/*
 * Turns the screen into files and back: raw palette indices written straight from the
 * framebuffer's memory, or a PNG encoded in memory first. Reading back takes only an exact
 * screenful of bytes.
 */
#include "platform/headless/dump.h"

#include <cerrno>
#include <stdexcept>
#include <string_view>

#include "os/error.h"
#include "os/files.h"
#include "os/replacement.h"
#include "platform/headless/png_writer.h"
#include "platform/palette.h"

namespace pw {
namespace {

constexpr size_t kDumpBytes = static_cast<size_t>(kScreenWidth) * kScreenHeight;

}  // namespace

void WriteIndexDump(const Framebuffer& screen, const std::string& path) {
  os::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(screen.data()), kDumpBytes));
}

Framebuffer ReadIndexDump(const std::string& path) {
  // One byte more than a dump, so that a longer file is told from one.
  std::string bytes;
  // An EFBIG error leaves bytes empty, so a file that is too long fails the size check below with
  // the same message as a short one.
  try {
    bytes = os::ReadRegularFile(path, kDumpBytes + 1);
  } catch (const os::Error& e) {
    if (e.err() != EFBIG) throw;
  }
  // A screen is 640 x 480 = 307200 bytes; a file of 307201 is still read whole and refused here.
  if (bytes.size() != kDumpBytes) throw std::runtime_error(path + " is not a screen dump");
  Framebuffer screen;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      screen.Set(x, y, static_cast<uint8_t>(bytes[static_cast<size_t>(y) * kScreenWidth + x]));
    }
  }
  return screen;
}

std::string EncodePng(const Framebuffer& screen) {
  return EncodePng(PngPicture{kScreenWidth, kScreenHeight, screen.data(), kPalette});
}

void WritePng(const Framebuffer& screen, const std::string& path) {
  os::ReplaceFile(path, EncodePng(screen));
}

}  // namespace pw
