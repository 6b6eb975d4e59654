/*
 * Turns the bytes of a GIF into a list of whole-screen pictures for tests to compare. giflib pulls
 * the bytes through a callback that advances a shared read position, and reads the file in before
 * any frame is looked at. The screen size and palette are then checked, and the frames are painted
 * in order onto one screen, which is copied after each.
 */
#include "support/gif_frames.h"

#include <gif_lib.h>

#include <cstring>
#include <stdexcept>

#include "platform/palette.h"

namespace pw::test {
namespace {

// Holds a reference, so the string must outlive the decoder that reads from it.
struct Source {
  const std::string& bytes;
  size_t at = 0;
};

// Hands over what is left when that is less than asked: with 10 bytes left and 256 wanted it
// returns 10, then 0.
int Input(GifFileType* gif, GifByteType* buffer, int count) {
  auto* source = static_cast<Source*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(count), source->bytes.size() - source->at);
  std::memcpy(buffer, source->bytes.data() + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

void CheckPalette(const ColorMapObject* map) {
  if (map == nullptr || map->ColorCount < static_cast<int>(kPalette.size())) {
    throw std::runtime_error("the GIF has no palette of 16 colours");
  }
  // Pixels are compared later as palette indices, which mean the same colours only if these
  // entries agree.
  for (size_t i = 0; i < kPalette.size(); ++i) {
    const GifColorType& c = map->Colors[i];
    if (c.Red != kPalette[i].r || c.Green != kPalette[i].g || c.Blue != kPalette[i].b) {
      throw std::runtime_error("colour " + std::to_string(i) + " is not the game's");
    }
  }
}

}  // namespace

std::vector<ShownFrame> DecodeAnimation(const std::string& bytes) {
  Source source{bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, Input, &error);
  if (gif == nullptr) throw std::runtime_error("not a GIF");
  // The result is kept and judged inside the try, so that a damaged file also reaches
  // DGifCloseFile.
  const bool read = DGifSlurp(gif) == GIF_OK;
  std::vector<ShownFrame> frames;
  try {
    if (!read) throw std::runtime_error("a damaged GIF");
    if (gif->SWidth != kScreenWidth || gif->SHeight != kScreenHeight)
      throw std::runtime_error("not 640 x 480");
    CheckPalette(gif->SColorMap);
    Framebuffer screen;
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      const GifImageDesc& desc = image.ImageDesc;
      if (desc.Left + desc.Width > kScreenWidth || desc.Top + desc.Height > kScreenHeight) {
        throw std::runtime_error("a frame outside the screen");
      }
      for (int y = 0; y < desc.Height; ++y) {
        for (int x = 0; x < desc.Width; ++x) {
          screen.Set(desc.Left + x, desc.Top + y, image.RasterBits[y * desc.Width + x]);
        }
      }
      // Zeroed, so a frame with no control block has an unspecified disposal and is refused below.
      GraphicsControlBlock control{};
      DGifSavedExtensionToGCB(gif, i, &control);
      if (control.DisposalMode != DISPOSE_DO_NOT)
        throw std::runtime_error("a frame that is not left in place");
      frames.push_back({screen, control.DelayTime});
    }
  } catch (...) {
    DGifCloseFile(gif, &error);
    throw;
  }
  DGifCloseFile(gif, &error);
  return frames;
}

}  // namespace pw::test
