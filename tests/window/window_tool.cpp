// Helper of the window test:
//   window_tool levels DIR          writes small fixture levels into DIR
//   window_tool compare WINDOW IDX [PPM]
//                                   grabs the window's picture at the size
//                                   it has and compares it pixel for pixel
//                                   with a dump shown at that size by the
//                                   window's own layout rule (enlarged by a
//                                   whole factor or reduced, letterboxed);
//                                   on a difference writes the picture to PPM
//   window_tool size WINDOW         prints the window's size, "WIDTH HEIGHT"
//   window_tool icon WINDOW PNG     compares the window's icon (_NET_WM_ICON)
//                                   pixel for pixel with an RGB picture
//   window_tool grab WINDOW IDX     writes the window's 640 x 480 picture as
//                                   a dump (status 1 for a colour that is
//                                   not the palette's)
//   window_tool close WINDOW        asks the window to close, as a window
//                                   manager's close button does
//   window_tool destroy WINDOW      destroys the window from outside, as a
//                                   misbehaving client may
// WINDOW is an X window id. Exit status 0 on success.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/dump.h"
#include "platform/palette.h"
#include "platform/sdl/window_layout.h"
#include "support/scripted_game.h"

namespace {

int WriteLevels(const std::string& dir) {
  using pw::test::WriteLevel;
  WriteLevel(dir, "level1", {{"", "  #####", "  #@ $ .", "  #  $  .", "  #####", "", "     x"}});
  WriteLevel(dir, "level2", {{"", "", "    $.", "  @ $.", "    $."}});
  WriteLevel(dir, "level3", {{"", " .$@"}});
  WriteLevel(dir, "level4", {{"", "", "", "   ###", "   #@$.", "   ###"}});
  WriteLevel(dir, "level5", {{"", " @", " $", " ."}});
  WriteLevel(dir, "empty", {});
  return 0;
}

Window ParseWindow(const char* text) {
  return static_cast<Window>(std::strtoul(text, nullptr, 0));
}

// The palette index of an RGB colour; -1 when it is none of the sixteen.
int PaletteIndexOf(unsigned long r, unsigned long g, unsigned long b) {
  for (int i = 0; i < 16; ++i) {
    if (pw::kPalette[i].r == r && pw::kPalette[i].g == g && pw::kPalette[i].b == b) return i;
  }
  return -1;
}

unsigned long Channel(unsigned long pixel, unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++shift;
  return (pixel >> shift) & mask;
}

// The pixel value of an RGB colour in an image's format (8-bit channels).
unsigned long PixelOf(const XImage* image, const pw::Rgb& colour) {
  const auto place = [](unsigned long value, unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++shift;
    return (value * mask / 255) << shift;
  };
  return place(colour.r, image->red_mask) | place(colour.g, image->green_mask) |
         place(colour.b, image->blue_mask);
}

bool SizeOf(Display* display, Window window, int& width, int& height) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

int PrintSize(Display* display, Window window) {
  int width = 0, height = 0;
  if (!SizeOf(display, window, width, height)) return 2;
  std::printf("%d %d\n", width, height);
  return 0;
}

int Compare(Display* display, Window window, const std::string& dumpPath, const char* ppmPath) {
  const pw::Framebuffer dump = pw::ReadIndexDump(dumpPath);
  int width = 0, height = 0;
  XImage* image = SizeOf(display, window, width, height)
                      ? XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap)
                      : nullptr;
  if (image == nullptr) {
    std::fprintf(stderr, "cannot grab window 0x%lx\n", window);
    return 2;
  }
  const std::vector<uint8_t> expected = pw::ShownArea(dump, width, height);
  unsigned long palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = PixelOf(image, pw::kPalette[i]);
  long differing = 0;
  // The window's picture, kept only when it is to be written.
  std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  if (ppmPath != nullptr) ppm.reserve(ppm.size() + static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const int want = expected[static_cast<size_t>(y) * width + x];
      if (pixel == palette[want] && ppmPath == nullptr) continue;
      const unsigned long r = Channel(pixel, image->red_mask);
      const unsigned long g = Channel(pixel, image->green_mask);
      const unsigned long b = Channel(pixel, image->blue_mask);
      if (ppmPath != nullptr) ppm += {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
      if (PaletteIndexOf(r, g, b) != want) {
        if (differing == 0) {
          std::printf("first difference at (%d, %d) of %d x %d: window %lu,%lu,%lu, expected index %d\n", x,
                      y, width, height, r, g, b, want);
        }
        ++differing;
      }
    }
  }
  XDestroyImage(image);
  if (differing == 0) return 0;
  std::printf("%ld pixels differ from %s shown at %d x %d\n", differing, dumpPath.c_str(), width, height);
  if (ppmPath != nullptr) std::ofstream(ppmPath, std::ios::binary) << ppm;
  return 1;
}

int CompareIcon(Display* display, Window window, const char* pngPath) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  std::vector<unsigned char> expected;
  if (png_image_begin_read_from_file(&png, pngPath) != 0) {
    png.format = PNG_FORMAT_RGB;
    expected.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, expected.data(), 0, nullptr) == 0) expected.clear();
  }
  if (expected.empty()) {
    std::fprintf(stderr, "cannot read %s\n", pngPath);
    return 2;
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
  XGetWindowProperty(display, window, property, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &left,
                     &data);
  const auto* values = reinterpret_cast<const unsigned long*>(data);  // width, height, ARGB pixels
  const unsigned long pixels = static_cast<unsigned long>(png.width) * png.height;
  int status = 0;
  if (data == nullptr || format != 32 || count < 2 || values[0] != png.width || values[1] != png.height ||
      count < 2 + pixels) {
    std::printf("the window has no %u x %u icon\n", png.width, png.height);
    status = 1;
  } else {
    for (unsigned long i = 0; i < pixels && status == 0; ++i) {
      const unsigned long argb = values[2 + i];
      const unsigned char* rgb = &expected[i * 3];
      if (((argb >> 16) & 255) != rgb[0] || ((argb >> 8) & 255) != rgb[1] || (argb & 255) != rgb[2]) {
        std::printf("icon pixel %lu differs from %s\n", i, pngPath);
        status = 1;
      }
    }
  }
  if (data != nullptr) XFree(data);
  return status;
}

// The window at the screen's own size (a window that was made larger or
// smaller is refused: its picture is scaled).
int Grab(Display* display, Window window, const std::string& dumpPath) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.width != pw::kScreenWidth ||
      attributes.height != pw::kScreenHeight) {
    std::fprintf(stderr, "the window is not %d x %d\n", pw::kScreenWidth, pw::kScreenHeight);
    return 2;
  }
  XImage* image = XGetImage(display, window, 0, 0, pw::kScreenWidth, pw::kScreenHeight, AllPlanes, ZPixmap);
  if (image == nullptr) {
    std::fprintf(stderr, "cannot grab window 0x%lx\n", window);
    return 2;
  }
  pw::Framebuffer picture;
  int status = 0;
  for (int y = 0; y < pw::kScreenHeight; ++y) {
    for (int x = 0; x < pw::kScreenWidth; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const int index = PaletteIndexOf(Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                                       Channel(pixel, image->blue_mask));
      if (index < 0) status = 1;
      picture.Set(x, y, static_cast<uint8_t>(index < 0 ? 0 : index));
    }
  }
  XDestroyImage(image);
  pw::WriteIndexDump(picture, dumpPath);
  return status;
}

int Close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  return 0;
}

int Destroy(Display* display, Window window) {
  XDestroyWindow(display, window);
  XSync(display, False);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "levels" && argc == 3) return WriteLevels(argv[2]);
  if ((command == "compare" && (argc == 4 || argc == 5)) || (command == "icon" && argc == 4) ||
      ((command == "close" || command == "destroy" || command == "size") && argc == 3) ||
      (command == "grab" && argc == 4)) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      std::fprintf(stderr, "window_tool: no X display\n");
      return 2;
    }
    const Window window = ParseWindow(argv[2]);
    const int status = command == "compare" ? Compare(display, window, argv[3], argc == 5 ? argv[4] : nullptr)
                       : command == "size"  ? PrintSize(display, window)
                       : command == "icon"  ? CompareIcon(display, window, argv[3])
                       : command == "grab"  ? Grab(display, window, argv[3])
                       : command == "close" ? Close(display, window)
                                            : Destroy(display, window);
    XCloseDisplay(display);
    return status;
  }
  std::fprintf(stderr,
               "usage: window_tool levels DIR | compare WINDOW DUMP.idx [PICTURE.ppm] | size WINDOW | icon "
               "WINDOW PNG | grab WINDOW DUMP.idx | close WINDOW | destroy WINDOW\n");
  return 2;
}
