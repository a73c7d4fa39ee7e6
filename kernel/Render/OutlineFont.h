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
// The file of the installed font fontconfig matches to `family`; `matched` (when given) receives the family of
// that font, which is the configured default when no font of the family is installed. Empty when none.
// The style asked of the face: a weight of 100 (thin) to 900 (black), 0 for the face's regular one, and slant.
struct COutlineFontStyle {
  int weight = 0;
  bool italic = false;
};
std::string FindFontFile(const std::string& family, std::string* matched, const COutlineFontStyle& style = {});

// The record form of a glyph outline buffer. Each contour is a header (its byte size including the header,
// the type kPolygonType, its start point) followed by curve records (a 16-bit kind, a 16-bit point count,
// the points); points are pairs of 16.16 fixed-point numbers. Kinds: polyline runs of on-curve points,
// quadratic runs whose on-curve points between two controls are implied midway, cubic runs of (control,
// control, end) triples. A contour closes back to its start point.
namespace OutlineRecord {
constexpr std::uint32_t kPolygonType = 24;
constexpr std::uint16_t kPolyline = 1, kQuadratic = 2, kCubic = 3;
constexpr std::size_t kHeaderBytes = 16, kCurveBytes = 4, kPointBytes = 8;
}  // namespace OutlineRecord

// A glyph in the font's design units, whose em square is COutlineFont::UnitsPerEm().
struct COutlineDesignGlyph {
  double advance = 0.0;
  std::vector<std::uint8_t> records;            // empty for a glyph without an outline (a blank)
  double xMin = 0.0, yMin = 0.0, xMax = 0.0, yMax = 0.0;  // box of the outline's points, controls included
};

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

  // The character's unscaled outline in the record form and its advance width; false when the glyph cannot
  // be loaded. A character the font lacks gives the font's missing-glyph outline.
  bool DesignGlyph(char32_t character, COutlineDesignGlyph& glyph);
  int UnitsPerEm() const;
  // The face's average character width in design units, as its metrics table states it (the advance of "x"
  // for a face without one); 0 for an unusable font.
  double AverageCharWidth();

private:
  void Open(const std::string* file);
  std::vector<std::uint8_t> bytes_;
  void* library_ = nullptr;
  void* face_ = nullptr;
};
