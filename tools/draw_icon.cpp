// Draws the program's icon at build time: a small level made for it is
// written with the game's own writer, loaded by the game on the headless
// platform, and a 64 x 64 pixel crop of the screen (three squares and a
// margin: the cursor, a block and a target between two rows of wall)
// becomes the icon, enlarged by whole factors and reduced by averaging.
// Usage: draw_icon OUT_DIR [SIZE | maskable-SIZE]...
//          writes OUT_DIR/pushwright-SIZE.png for each size (16, 32, 64, 128
//          and 256 when none is given); a size is a multiple of 64 or
//          divides it. A maskable icon has the icon in its middle half on
//          the screen's black, the part that a mask of any shape leaves
//          whole (pushwright-maskable-SIZE.png).
//        draw_icon --source FILE.cpp   (the 64 x 64 icon as C++ data for the
//                                       window, which embeds it)

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/level_file.h"
#include "game/game.h"
#include "os/error.h"
#include "os/files.h"
#include "os/replacement.h"
#include "platform/file_system.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/png_writer.h"
#include "platform/palette.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// The icon's scene in the field, from row 1: '#' Wall, '$' Block, '.' a
// target, '@' the cursor's start. Everything around it stays Empty, so the
// crop's margin is black.
constexpr std::array<const char*, 7> kScene = {
    "", "", "", "         ###", "         @$.", "         ###", "",
};
constexpr int kFirstSquareX = 10;  // the crop's three columns of squares
constexpr int kFirstSquareY = 4;   // and its three rows
constexpr int kCrop = 64;
constexpr int kMargin = (kCrop - 3 * 20) / 2;
constexpr int kSizes[] = {16, 32, 64, 128, 256};

struct Image {
  int size = 0;
  std::vector<pw::Rgb> pixels;  // row by row
};

std::string SceneLevel() {
  pw::Board board;
  float startX = 1;
  float startY = 1;
  for (size_t row = 0; row < kScene.size(); ++row) {
    const std::string line = kScene[row];
    for (size_t column = 0; column < line.size(); ++column) {
      const int x = static_cast<int>(column) + 1;
      const int y = static_cast<int>(row) + 1;
      if (line[column] == '#') board.At(x, y) = pw::kWall;
      if (line[column] == '$') board.At(x, y) = pw::kBlock;
      if (line[column] == '.') board.At(x, y) = pw::kTargetMark;
      if (line[column] == '@') startX = static_cast<float>(x), startY = static_cast<float>(y);
    }
  }
  return pw::FormatLevelFile(startX, startY, board);
}

// The screen right after the game loaded the scene level.
pw::Framebuffer DrawScene(const fs::path& dir) {
  {
    std::ofstream out(dir / "icon.brd", std::ios::binary);
    out << SceneLevel();
    if (!out) throw std::runtime_error("cannot write the icon level");
  }
  pw::HeadlessBackend backend({}, pw::TimeOfDay{12, 0, 0, 0});
  pw::PosixFileSystem files(dir.string());
  pw::Platform platform(backend, files);
  pw::Game game(platform);
  platform.SelectGraphicsScreen();
  pw::LoadLevel(game, "icon");
  if (!game.levelLoaded) throw std::runtime_error("the icon level did not load");
  return platform.screen().pixels();
}

Image Crop(const pw::Framebuffer& screen) {
  Image image{kCrop, {}};
  const int left = kFirstSquareX * 20 - kMargin;
  const int top = kFirstSquareY * 20 - kMargin;
  for (int y = 0; y < kCrop; ++y) {
    for (int x = 0; x < kCrop; ++x) image.pixels.push_back(pw::kPalette[screen.Get(left + x, top + y) & 15]);
  }
  return image;
}

// Whole-factor enlargement (each pixel a square) or reduction (each pixel
// the average of its square).
Image Resize(const Image& from, int size) {
  Image to{size, std::vector<pw::Rgb>(static_cast<size_t>(size) * size)};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      pw::Rgb& out = to.pixels[static_cast<size_t>(y) * size + x];
      if (size >= from.size) {
        const int factor = size / from.size;
        out = from.pixels[static_cast<size_t>(y / factor) * from.size + x / factor];
        continue;
      }
      const int factor = from.size / size;
      unsigned r = 0, g = 0, b = 0;
      for (int dy = 0; dy < factor; ++dy) {
        for (int dx = 0; dx < factor; ++dx) {
          const pw::Rgb& in = from.pixels[static_cast<size_t>(y * factor + dy) * from.size + x * factor + dx];
          r += in.r, g += in.g, b += in.b;
        }
      }
      const unsigned n = static_cast<unsigned>(factor * factor);
      out = {static_cast<uint8_t>((r + n / 2) / n), static_cast<uint8_t>((g + n / 2) / n),
             static_cast<uint8_t>((b + n / 2) / n)};
    }
  }
  return to;
}

Image Padded(const Image& icon, int size) {
  const Image inner = Resize(icon, size / 2);
  Image out{size, std::vector<pw::Rgb>(static_cast<size_t>(size) * size, pw::kPalette[0])};
  for (int y = 0; y < inner.size; ++y) {
    for (int x = 0; x < inner.size; ++x) {
      out.pixels[static_cast<size_t>(y + size / 4) * size + x + size / 4] =
          inner.pixels[static_cast<size_t>(y) * inner.size + x];
    }
  }
  return out;
}

struct Request {
  int size = 0;
  bool maskable = false;
};

bool Drawable(int size) {
  return size > 0 && size <= 4096 && (size % kCrop == 0 || kCrop % size == 0);
}

// The sizes asked for after OUT_DIR; nullopt for a bad argument.
std::optional<std::vector<Request>> ParseRequests(int argc, char** argv) {
  std::vector<Request> requests;
  for (int i = 2; i < argc; ++i) {
    std::string text = argv[i];
    Request request;
    request.maskable = text.starts_with("maskable-");
    if (request.maskable) text.erase(0, std::string_view("maskable-").size());
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 4) {
      return std::nullopt;
    }
    request.size = std::stoi(text);
    if (!Drawable(request.maskable ? request.size / 2 : request.size) || request.size % 2 != 0) {
      return std::nullopt;
    }
    requests.push_back(request);
  }
  if (requests.empty()) {
    for (const int size : kSizes) requests.push_back({size, false});
  }
  return requests;
}

void WritePng(const Image& image, const fs::path& path) {
  const auto* rgb = reinterpret_cast<const uint8_t*>(image.pixels.data());
  pw::os::ReplaceFile(path.string(), pw::EncodePng(pw::PngPicture{image.size, image.size, rgb, {}}));
}

// The icon as the definitions that src/platform/sdl/window_icon.h declares.
void WriteSource(const Image& image, const fs::path& path) {
  std::string text =
      "// Drawn by tools/draw_icon.cpp at build time; do not edit.\n"
      "#include \"platform/sdl/window_icon.h\"\n\n"
      "namespace pw {\n\n"
      "extern const int kWindowIconSize = " +
      std::to_string(image.size) + ";\nextern const uint8_t kWindowIconPixels[] = {";
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const pw::Rgb& pixel = image.pixels[i];
    text += (i % 8 == 0 ? "\n   " : "") + (" " + std::to_string(pixel.r)) + ", " + std::to_string(pixel.g) +
            ", " + std::to_string(pixel.b) + ",";
  }
  text += "\n};\n\n}  // namespace pw\n";
  pw::os::ReplaceFile(path.string(), text);
}

}  // namespace

int main(int argc, char** argv) {
  const bool source = argc == 3 && std::string(argv[1]) == "--source";
  const std::optional<std::vector<Request>> requests =
      argc >= 2 && !source && std::string(argv[1]) != "--source" ? ParseRequests(argc, argv) : std::nullopt;
  if (!source && !requests) {
    std::cerr << "usage: draw_icon OUT_DIR [SIZE | maskable-SIZE]... | draw_icon --source FILE.cpp\n";
    return 2;
  }
  std::string scratch = (fs::temp_directory_path() / "pushwright-icon-XXXXXX").string();
  if (::mkdtemp(scratch.data()) == nullptr) {
    std::cerr << "draw_icon: cannot make a scratch directory\n";
    return 1;
  }
  int status = 0;
  try {
    const Image icon = Crop(DrawScene(scratch));
    if (source) {
      WriteSource(icon, argv[2]);
    } else {
      fs::create_directories(argv[1]);
      for (const Request& request : *requests) {
        const std::string name = (request.maskable ? "pushwright-maskable-" : "pushwright-") +
                                 std::to_string(request.size) + ".png";
        WritePng(request.maskable ? Padded(icon, request.size) : Resize(icon, request.size),
                 fs::path(argv[1]) / name);
      }
    }
  } catch (const std::exception& error) {
    std::cerr << "draw_icon: " << error.what() << "\n";
    status = 1;
  }
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return status;
}
