#pragma once
// Letters as filled outlines: a TrueType font's glyph outlines flattened and tessellated into OpenGL display
// lists, one per character, with metrics in units of the font's em (a cell one unit high), so that a caller
// scales a letter to the height it wants. The font is the system's sans-serif face.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct COutlineGlyphMetrics {
  float blackBoxX = 0.0f, blackBoxY = 0.0f;      // extent of the drawn outline
  float originX = 0.0f, originY = 0.0f;          // upper left of the black box from the pen position
  float advanceX = 0.0f, advanceY = 0.0f;        // pen movement to the next letter
};

// The file of the system's default sans-serif font; empty when none can be found.
std::string FindSystemFontFile();

class COutlineFont {
public:
  // Opens the font file; an empty path or an unreadable file leaves the font unusable.
  explicit COutlineFont(const std::string& fontFile);
  // A font held in memory (the bytes are copied).
  COutlineFont(const std::uint8_t* bytes, std::size_t size);
  ~COutlineFont();
  COutlineFont(const COutlineFont&) = delete;
  COutlineFont& operator=(const COutlineFont&) = delete;

  bool IsUsable() const { return face_ != nullptr; }
  // Records display list `list` drawing the character in the z = 0 plane, the pen at the origin, and fills its
  // metrics; the list ends with the pen moved by the advance. False when the font has no such glyph or no outline can be had. Needs a current GL context.
  bool MakeGlyphList(char32_t character, unsigned list, COutlineGlyphMetrics& metrics);
  // The character's outline as closed contours of points in em units (z 0), curves flattened, and its metrics;
  // false when the font has no such glyph or no outline. Needs no GL context.
  using Contour = std::vector<std::array<double, 3>>;
  bool GlyphOutline(char32_t character, std::vector<Contour>& contours, COutlineGlyphMetrics& metrics,
                    bool& evenOdd);

private:
  void Open(const std::string* file);
  std::vector<std::uint8_t> bytes_;
  void* library_ = nullptr;
  void* face_ = nullptr;
};
