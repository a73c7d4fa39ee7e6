// Reads arbitrary bytes as the font of the axis letters: the outlines of the letters and digits a picture may
// show are taken, flattened and checked to be finite, without a GL context; their unscaled outline records
// must hold whole contours.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Render/OutlineFont.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  COutlineFont font(data, size);
  if (!font.IsUsable()) return 0;
  for (const char32_t c : {U'X', U'Y', U'Z', U'0', U'.', U'g'}) {
    std::vector<COutlineFont::Contour> contours;
    COutlineGlyphMetrics metrics;
    bool evenOdd = false;
    if (!font.GlyphOutline(c, contours, metrics, evenOdd)) continue;
    for (const auto& contour : contours)
      for (const auto& p : contour)
        if (!std::isfinite(p[0]) || !std::isfinite(p[1])) std::abort();
    // The unscaled records must be whole: every contour's size and point counts within the buffer.
    COutlineDesignGlyph glyph;
    if (!font.DesignGlyph(c, glyph)) continue;
    std::size_t at = 0;
    while (at < glyph.records.size()) {
      std::uint32_t bytes = 0;
      if (glyph.records.size() - at < OutlineRecord::kHeaderBytes) std::abort();
      std::memcpy(&bytes, glyph.records.data() + at, 4);
      if (bytes < OutlineRecord::kHeaderBytes || bytes > glyph.records.size() - at) std::abort();
      at += bytes;
    }
  }
  return 0;
}
