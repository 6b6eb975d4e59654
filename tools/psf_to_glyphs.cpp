// Build-time converter: reads a gzip-compressed PSF console font with a
// Unicode table and writes a C++ source file holding the 8 x 16 glyph of
// every screen byte, chosen through code page 437.
//
// usage: psf_to_glyphs FONT.psf.gz OUT.cpp

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

constexpr int kGlyphHeight = 16;

bool ReadGzip(const char* path, std::vector<unsigned char>& out) {
  gzFile file = gzopen(path, "rb");
  if (file == nullptr) return false;
  unsigned char buffer[4096];
  int got = 0;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0) {
    out.insert(out.end(), buffer, buffer + got);
  }
  const bool ok = got == 0;
  gzclose(file);
  return ok;
}

uint32_t Le32(const std::vector<unsigned char>& d, size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

struct Font {
  std::vector<std::vector<unsigned char>> glyphs;  // 16 row bytes each
  std::map<char32_t, size_t> byChar;               // first glyph of a char
};

// PSF1: 2-byte magic 36 04, mode, char size; Unicode table of 16-bit
// entries, 0xFFFE starting a sequence, 0xFFFF ending a glyph's entries.
bool ParsePsf1(const std::vector<unsigned char>& d, Font& font, std::string& why) {
  const int mode = d[2];
  const int height = d[3];
  const size_t count = (mode & 1) ? 512 : 256;
  if (height != kGlyphHeight) return why = "font is not 16 pixels high", false;
  if (!(mode & 2)) return why = "font has no Unicode table", false;
  size_t at = 4;
  if (d.size() < at + count * height) return why = "font is truncated", false;
  for (size_t g = 0; g < count; ++g, at += height) {
    font.glyphs.emplace_back(d.begin() + at, d.begin() + at + height);
  }
  size_t glyph = 0;
  bool inSequence = false;
  for (; at + 1 < d.size() && glyph < count; at += 2) {
    const unsigned value = d[at] | (d[at + 1] << 8);
    if (value == 0xFFFF) {
      ++glyph;
      inSequence = false;
    } else if (value == 0xFFFE) {
      inSequence = true;
    } else if (!inSequence) {
      font.byChar.emplace(value, glyph);
    }
  }
  return true;
}

// PSF2: 32-byte header; Unicode table of UTF-8 strings, 0xFE starting a
// sequence, 0xFF ending a glyph's entries.
bool ParsePsf2(const std::vector<unsigned char>& d, Font& font, std::string& why) {
  if (d.size() < 32) return why = "font is truncated", false;
  const uint32_t headerSize = Le32(d, 8);
  const uint32_t flags = Le32(d, 12);
  const uint32_t count = Le32(d, 16);
  const uint32_t bytesPerGlyph = Le32(d, 20);
  const uint32_t height = Le32(d, 24);
  const uint32_t width = Le32(d, 28);
  if (width != 8 || height != kGlyphHeight) return why = "font is not 8 x 16", false;
  if (!(flags & 1)) return why = "font has no Unicode table", false;
  size_t at = headerSize;
  if (d.size() < at + static_cast<size_t>(count) * bytesPerGlyph) {
    return why = "font is truncated", false;
  }
  for (uint32_t g = 0; g < count; ++g, at += bytesPerGlyph) {
    font.glyphs.emplace_back(d.begin() + at, d.begin() + at + kGlyphHeight);
  }
  size_t glyph = 0;
  bool inSequence = false;
  while (at < d.size() && glyph < count) {
    const unsigned char lead = d[at];
    if (lead == 0xFF) {
      ++glyph;
      inSequence = false;
      ++at;
      continue;
    }
    if (lead == 0xFE) {
      inSequence = true;
      ++at;
      continue;
    }
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t ch = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra && at + i < d.size(); ++i) ch = (ch << 6) | (d[at + i] & 0x3F);
    at += 1 + extra;
    if (!inSequence) font.byChar.emplace(ch, glyph);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: psf_to_glyphs FONT.psf.gz OUT.cpp\n");
    return 2;
  }
  std::vector<unsigned char> data;
  if (!ReadGzip(argv[1], data) || data.size() < 4) {
    std::fprintf(stderr, "psf_to_glyphs: cannot read font %s\n", argv[1]);
    return 1;
  }
  Font font;
  std::string why = "not a PSF font";
  bool ok = false;
  if (data[0] == 0x36 && data[1] == 0x04) {
    ok = ParsePsf1(data, font, why);
  } else if (Le32(data, 0) == 0x864AB572u) {
    ok = ParsePsf2(data, font, why);
  }
  if (!ok) {
    std::fprintf(stderr, "psf_to_glyphs: %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  const auto question = font.byChar.find(U'?');
  if (question == font.byChar.end()) {
    std::fprintf(stderr, "psf_to_glyphs: font has no glyph for '?'\n");
    return 1;
  }

  std::ofstream out(argv[2], std::ios::binary);
  out << "// Generated at build time from " << argv[1] << "; do not edit.\n"
      << "#include \"platform/font.h\"\n\nnamespace pw {\n\n"
      << "const unsigned char kGlyphRows[256][16] = {\n";
  // Behaviour: Font and missing glyphs
  int missing = 0;
  for (int b = 0; b < 256; ++b) {
    auto it = font.byChar.find(pw::Cp437ToUnicode(static_cast<unsigned char>(b)));
    if (it == font.byChar.end()) {
      it = question;
      ++missing;
    }
    out << "    {";
    for (int row = 0; row < kGlyphHeight; ++row) {
      out << (row ? ", " : "") << static_cast<int>(font.glyphs[it->second][row]);
    }
    out << "},  // " << b << "\n";
  }
  out << "};\n\n}  // namespace pw\n";
  if (!out) {
    std::fprintf(stderr, "psf_to_glyphs: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("psf_to_glyphs: 256 glyphs written, %d shown as '?'\n", missing);
  return 0;
}
