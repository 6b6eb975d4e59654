/*
 * Loads a PNG through libpng into a Framebuffer of palette indices, after checking that its size
 * and format match the screen's.
 */
#include "support/png_image.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace pw::test {

Framebuffer ReadIndexedPng(const std::string& path) {
  // Closes the file on every way out, exceptions included.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) throw std::runtime_error("cannot open " + path);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) throw std::runtime_error("cannot read " + path);
  // Allocated before setjmp, so the buffer already exists if libpng jumps back there.
  std::vector<png_byte> pixels(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  // Returns 0 when first called; an error inside a later libpng call jumps back here with another
  // value and is turned into an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error(path + " is not a readable PNG");
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  // With a depth of 8 each pixel takes one byte, which is what makes a row exactly kScreenWidth
  // bytes below.
  if (png_get_image_width(png, info) != kScreenWidth || png_get_image_height(png, info) != kScreenHeight ||
      png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error(path + " is not an 8-bit indexed screen picture");
  }
  std::vector<png_bytep> rows(kScreenHeight);
  // Row pointers into the one buffer: row 2 starts at byte 2 * 640 = 1280.
  for (int y = 0; y < kScreenHeight; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * kScreenWidth;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  Framebuffer screen;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) screen.Set(x, y, rows[y][x]);
  }
  return screen;
}

}  // namespace pw::test
