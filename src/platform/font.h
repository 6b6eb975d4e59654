#pragma once

namespace pw {

// The 8 x 16 glyph of every screen byte, one byte per pixel row from the top;
// bit 7 is the leftmost pixel. Generated at build time from the console font.
extern const unsigned char kGlyphRows[256][16];

}  // namespace pw
