/*
 * Encodes a picture as a PNG in memory: libpng hands its output piece by piece to a callback that
 * appends it to the string EncodePng returns. Whether a palette is given decides both the colour
 * type and the length of a row. Failures of libpng come out as std::runtime_error.
 */
#include "platform/headless/png_writer.h"

#include <png.h>

#include <stdexcept>
#include <vector>

namespace pw {
namespace {

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

}  // namespace

std::string EncodePng(const PngPicture& picture) {
  static_assert(sizeof(Rgb) == 3, "RGB rows are written straight from the pixels");
  const bool indexed = !picture.palette.empty();
  // A row 320 pixels wide takes 320 bytes with a palette and 960 without; rows follow each other
  // with no padding.
  const size_t rowBytes = static_cast<size_t>(picture.width) * (indexed ? 1 : 3);
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("cannot start a PNG");
  }
  // An error in a later libpng call comes back to this point with a nonzero value.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot encode a PNG");
  }
  png_set_write_fn(png, &bytes, AppendPngBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
               8, indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  for (const Rgb& c : picture.palette) colours.push_back({c.r, c.g, c.b});
  // The palette has to be set before png_write_info, which writes the chunks that precede the
  // pixels.
  if (indexed) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    png_write_row(png, const_cast<png_bytep>(picture.pixels + static_cast<size_t>(y) * rowBytes));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace pw
