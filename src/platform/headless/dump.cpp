#include "platform/headless/dump.h"

#include <png.h>

#include <cerrno>
#include <stdexcept>
#include <string_view>

#include "platform/file_system_posix.h"
#include "platform/palette.h"

namespace pw {
namespace {

constexpr size_t kDumpBytes = static_cast<size_t>(kScreenWidth) * kScreenHeight;

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

}  // namespace

void WriteIndexDump(const Framebuffer& screen, const std::string& path) {
  ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(screen.data()), kDumpBytes));
}

Framebuffer ReadIndexDump(const std::string& path) {
  // One byte more than a dump, so that a longer file is told from one.
  std::string bytes;
  try {
    bytes = ReadRegularFile(path, kDumpBytes + 1);
  } catch (const FileError& e) {
    if (e.err() != EFBIG) throw;
  }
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
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("cannot start a PNG");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot encode a PNG");
  }
  png_set_write_fn(png, &bytes, AppendPngBytes, nullptr);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y) {
    png_write_row(png, const_cast<png_bytep>(screen.data() + static_cast<size_t>(y) * kScreenWidth));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

void WritePng(const Framebuffer& screen, const std::string& path) {
  ReplaceFile(path, EncodePng(screen));
}

}  // namespace pw
