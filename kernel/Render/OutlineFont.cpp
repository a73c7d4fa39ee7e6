/*
 * Finds a font file, opens it with FreeType and delivers its glyphs in two forms. GlyphOutline
 * loads a glyph at a fixed pixel size and flattens its curves to points in em units, and
 * MakeGlyphList tessellates those contours with GLU into a display list. DesignGlyph loads a glyph
 * unscaled and has RecordWriter encode its curves, unflattened, as bytes. Both go through the
 * face's single glyph slot, so what one load left there is gone after the next. Without an opened
 * face the glyph functions return false and the size queries 0.
 */
#include "Render/OutlineFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <filesystem>
#include <vector>

#ifdef MILLROOK_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

// FreeType gives scaled outlines in 1/64 pixel, so one em is 64 * 64 = 4096 of its units.
// OutlineWalk and GlyphOutline both divide by that product.
constexpr int kEmPixels = 64;     // the size the outlines are loaded at
constexpr int kCurveSteps = 8;    // chords per Bezier piece

// Collects the contours while FT_Outline_Decompose calls the four functions below with this object
// as their user pointer. The last point is kept because FreeType passes a curve without its start,
// which is wherever the previous call ended. A coordinate of 2048 becomes 2048 / 4096 = 0.5 em.
struct OutlineWalk {
  std::vector<COutlineFont::Contour> contours;
  double lastX = 0.0, lastY = 0.0;
  static double X(const FT_Vector* v) { return static_cast<double>(v->x) / (64.0 * kEmPixels); }
  static double Y(const FT_Vector* v) { return static_cast<double>(v->y) / (64.0 * kEmPixels); }
  void Add(double x, double y) {
    if (contours.empty()) contours.emplace_back();
    contours.back().push_back({x, y, 0.0});
    lastX = x;
    lastY = y;
  }
};

// A move begins a new contour. The result 0 tells FreeType to go on; any other value would abort
// the decomposition.
int MoveTo(const FT_Vector* to, void* user) {
  auto* walk = static_cast<OutlineWalk*>(user);
  walk->contours.emplace_back();
  walk->Add(OutlineWalk::X(to), OutlineWalk::Y(to));
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  static_cast<OutlineWalk*>(user)->Add(OutlineWalk::X(to), OutlineWalk::Y(to));
  return 0;
}

// Samples the quadratic Bezier curve. The loop starts at 1 because the start point is already in
// the contour, and at i = 8 t is exactly 1, so the piece ends on `to` itself. For x values 0, 1, 0
// the middle sample, i = 4, gives 2 * 0.5 * 0.5 * 1 = 0.5.
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* walk = static_cast<OutlineWalk*>(user);
  // The start is copied first, since Add overwrites lastX and lastY with every sample.
  const double x0 = walk->lastX, y0 = walk->lastY, x1 = OutlineWalk::X(control), y1 = OutlineWalk::Y(control);
  const double x2 = OutlineWalk::X(to), y2 = OutlineWalk::Y(to);
  for (int i = 1; i <= kCurveSteps; ++i) {
    const double t = static_cast<double>(i) / kCurveSteps, s = 1.0 - t;
    walk->Add(s * s * x0 + 2 * s * t * x1 + t * t * x2, s * s * y0 + 2 * s * t * y1 + t * t * y2);
  }
  return 0;
}

// The same sampling with the cubic weights, which add up to 1: at t = 0.5 they are 1/8, 3/8, 3/8
// and 1/8.
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* walk = static_cast<OutlineWalk*>(user);
  const double x0 = walk->lastX, y0 = walk->lastY;
  const double x1 = OutlineWalk::X(c1), y1 = OutlineWalk::Y(c1), x2 = OutlineWalk::X(c2), y2 = OutlineWalk::Y(c2);
  const double x3 = OutlineWalk::X(to), y3 = OutlineWalk::Y(to);
  for (int i = 1; i <= kCurveSteps; ++i) {
    const double t = static_cast<double>(i) / kCurveSteps, s = 1.0 - t;
    walk->Add(s * s * s * x0 + 3 * s * s * t * x1 + 3 * s * t * t * x2 + t * t * t * x3,
              s * s * s * y0 + 3 * s * s * t * y1 + 3 * s * t * t * y2 + t * t * t * y3);
  }
  return 0;
}

// The tessellator hands intersection points it makes; they must live until the list is closed.
struct TessellationScratch {
  // A deque leaves its elements in place when it grows at the end, so the pointers given to GLU
  // stay valid; a vector could move them.
  std::deque<std::array<double, 3>> made;
};

void TessBegin(GLenum type) { glBegin(type); }
void TessVertex(void* data) { glVertex3dv(static_cast<const GLdouble*>(data)); }
void TessEnd() { glEnd(); }
// GLU calls this where contours cross or vertices merge. A vertex here is only a position, so the
// source vertices and their weights are not needed.
void TessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user) {
  auto* scratch = static_cast<TessellationScratch*>(user);
  scratch->made.push_back({coords[0], coords[1], coords[2]});
  *out = scratch->made.back().data();
}

}  // namespace

// Fontconfig answers with the nearest installed font; when it has none, or names a file that does
// not exist, the system font is used. No family name is at hand then, so `matched` gets the file
// name without its extension, replacing what the first attempt may have stored.
std::string FindFontFile(const std::string& family, std::string* matched, const COutlineFontStyle& style) {
#ifdef MILLROOK_HAVE_FONTCONFIG
  if (FcInit()) {
    std::string found;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Fontconfig has its own weight scale, on which the OpenType weight 400 is 80. A weight of 0
    // adds nothing and leaves the choice to the substitutions below.
    if (style.weight > 0) FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::min(style.weight, 1000)));
    if (style.italic) FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
    // FcFontMatch expects both substitutions to have been made: the first applies the configured
    // rules and aliases, the second fills in properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    FcChar8* name = nullptr;
    // The file and family strings belong to the match, so they are copied before it is destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      found = reinterpret_cast<const char*>(file);
      if (matched && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
        *matched = reinterpret_cast<const char*>(name);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    if (!found.empty() && std::filesystem::exists(found)) return found;
  }
#endif
  std::string fallback = FindSystemFontFile();
  if (matched) *matched = fallback.empty() ? std::string() : std::filesystem::path(fallback).stem().string();
  return fallback;
}

std::string FindSystemFontFile() {
#ifdef MILLROOK_HAVE_FONTCONFIG
  if (FcInit()) {
    std::string found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      found = reinterpret_cast<const char*>(file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    if (!found.empty() && std::filesystem::exists(found)) return found;
  }
#endif
  // Reached without fontconfig or when it gave no existing file; the first of these usual places
  // that exists wins.
  for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
    std::error_code ignored;
    // This overload reports through the error code instead of throwing, so a path that cannot be
    // examined counts as absent.
    if (std::filesystem::exists(path, ignored)) return path;
  }
  return {};
}

COutlineFont::COutlineFont(const std::string& fontFile) {
  if (!fontFile.empty()) Open(&fontFile);
}

// FreeType does not copy a memory font and reads from the buffer as long as the face is open, so
// bytes_ must not change or be freed before FT_Done_Face.
COutlineFont::COutlineFont(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes, bytes + size) {
  if (!bytes_.empty()) Open(nullptr);
}

// A null `file` selects the font held in bytes_.
void COutlineFont::Open(const std::string* file) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return;
  // Stored before the face is opened, so that the destructor releases the library even when the
  // rest fails.
  library_ = library;
  FT_Face face = nullptr;
  const FT_Error error = file ? FT_New_Face(library, file->c_str(), 0, &face)
                              : FT_New_Memory_Face(library, bytes_.data(), static_cast<FT_Long>(bytes_.size()), 0, &face);
  if (error != 0) return;
  // face_ is set only once the size is accepted, so a non-null face_ means a face ready for
  // GlyphOutline. Until then the face has to be closed here.
  if (FT_Set_Pixel_Sizes(face, 0, kEmPixels) != 0) {
    FT_Done_Face(face);
    return;
  }
  face_ = face;
}

COutlineFont::~COutlineFont() {
  // The face goes first, because FT_Done_FreeType also discards the faces of its library and would
  // leave this pointer dangling.
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// Glyph index 0 is the font's missing-glyph shape and counts as a failure here, unlike in
// DesignGlyph. A space with an empty outline succeeds: it yields no contours, but does yield its
// advance.
bool COutlineFont::GlyphOutline(char32_t character, std::vector<Contour>& contours, COutlineGlyphMetrics& metrics,
                                bool& evenOdd) {
  if (!face_) return false;
  auto face = static_cast<FT_Face>(face_);
  const FT_UInt index = FT_Get_Char_Index(face, character);
  // Hinting would fit the outline to the 64-pixel grid, and that distortion would remain when a
  // caller scales the letter.
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return false;
  const FT_Glyph_Metrics& m = face->glyph->metrics;
  const float unit = 1.0f / (64.0f * kEmPixels);
  metrics.blackBoxX = static_cast<float>(m.width) * unit;
  metrics.blackBoxY = static_cast<float>(m.height) * unit;
  metrics.originX = static_cast<float>(m.horiBearingX) * unit;
  metrics.originY = static_cast<float>(m.horiBearingY) * unit;
  metrics.advanceX = static_cast<float>(face->glyph->advance.x) * unit;
  metrics.advanceY = 0.0f;
  OutlineWalk walk;
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &walk) != 0) return false;
  evenOdd = (face->glyph->outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;
  contours = std::move(walk.contours);
  return true;
}

namespace {

// Writes the outline records of one FreeType outline in design units.
class RecordWriter {
public:
  explicit RecordWriter(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  // Appends one contour, given by the inclusive indices of its points. The points are treated as a
  // ring, so that writing can begin at a point other than the first.
  void Contour(const FT_Vector* points, const char* tags, int first, int last) {
    const int count = last - first + 1;
    if (count <= 0) return;
    const auto at = [&](int i) { return points[first + i % count]; };
    const auto kind = [&](int i) { return FT_CURVE_TAG(tags[first + i % count]); };
    // Start on an on-curve point; a contour of quadratic controls only starts midway between two of them.
    int origin = -1;
    for (int i = 0; i < count && origin < 0; ++i)
      if (kind(i) == FT_CURVE_TAG_ON) origin = i;
    FT_Vector start;
    struct Point {
      FT_Vector p;
      int tag;
    };
    std::vector<Point> sequence;  // the points after the start, ending with the start itself
    if (origin >= 0) {
      start = at(origin);
      for (int i = 1; i < count; ++i) sequence.push_back({at(origin + i), kind(origin + i)});
    } else {
      // Two neighbouring quadratic controls imply an on-curve point midway, which serves as the
      // start here. The sequence then runs from control 1 round to control 0: for four controls 1,
      // 2, 3, 0.
      start.x = (at(0).x + at(1 % count).x) / 2;
      start.y = (at(0).y + at(1 % count).y) / 2;
      for (int i = 1; i <= count; ++i) sequence.push_back({at(i), kind(i)});
    }
    sequence.push_back({start, FT_CURVE_TAG_ON});
    // Kept as an offset because appending records can reallocate the buffer. The size field is
    // filled in last, when the length is known.
    const std::size_t header = bytes_.size();
    bytes_.resize(header + OutlineRecord::kHeaderBytes);
    PutAt(header + 4, OutlineRecord::kPolygonType);
    PutAt(header + 8, Fixed(start.x));
    PutAt(header + 12, Fixed(start.y));
    // For on-curve A, control B and on-curve C and D the sequence is B, C, D, A and closing is 3.
    // This writes a quadratic of B and C, then a polyline of D alone, 16 + 20 + 12 = 48 bytes in
    // all. A quadratic or cubic that ends the contour does write the start point as its last
    // point.
    const std::size_t closing = sequence.size() - 1;
    std::size_t i = 0;
    while (i < closing) {
      std::vector<FT_Vector> run;
      if (sequence[i].tag == FT_CURVE_TAG_ON) {
        // Straight pieces; the one back to the start is the contour's own closing.
        while (i < closing && sequence[i].tag == FT_CURVE_TAG_ON) run.push_back(sequence[i++].p);
        Curve(OutlineRecord::kPolyline, run);
      } else if (sequence[i].tag == FT_CURVE_TAG_CONIC) {
        while (i < closing && sequence[i].tag == FT_CURVE_TAG_CONIC) run.push_back(sequence[i++].p);
        // The on-curve point that ends the run begins the next record.
        run.push_back(sequence[i++].p);
        Curve(OutlineRecord::kQuadratic, run);
      } else {
        // A cubic piece takes three entries, and its end may be the closing start point. When
        // fewer remain the run stays empty and the loop is left, as i would no longer advance.
        while (i + 2 <= closing && sequence[i].tag == FT_CURVE_TAG_CUBIC) {
          for (std::size_t k = 0; k < 3; ++k) run.push_back(sequence[i + k].p);
          i += 3;
        }
        if (run.empty()) break;
        Curve(OutlineRecord::kCubic, run);
      }
    }
    PutAt(header, static_cast<std::uint32_t>(bytes_.size() - header));
  }

private:
  // 16.16 fixed point holds the whole units in the upper half: 5 becomes 5 * 65536 = 327680.
  static std::uint32_t Fixed(FT_Pos units) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(units) * 65536); }
  template <class T>
  void PutAt(std::size_t at, T value) {
    // The bytes go in the machine's own order, at a place the buffer must already cover.
    std::memcpy(bytes_.data() + at, &value, sizeof value);
  }
  template <class T>
  void Put(T value) {
    bytes_.resize(bytes_.size() + sizeof value);
    PutAt(bytes_.size() - sizeof value, value);
  }
  // A record of n points takes 4 + 8n bytes.
  void Curve(std::uint16_t kind, const std::vector<FT_Vector>& run) {
    Put(kind);
    Put(static_cast<std::uint16_t>(run.size()));
    for (const FT_Vector& p : run) {
      Put(Fixed(p.x));
      Put(Fixed(p.y));
    }
  }

  std::vector<std::uint8_t>& bytes_;
};

}  // namespace

int COutlineFont::UnitsPerEm() const { return face_ ? static_cast<FT_Face>(face_)->units_per_EM : 0; }

// Index 0 is let through, so a character the font lacks loads the missing-glyph shape.
// FT_LOAD_NO_SCALE keeps outline and advance in design units, whatever pixel size Open has set.
bool COutlineFont::DesignGlyph(char32_t character, COutlineDesignGlyph& glyph) {
  if (!face_) return false;
  auto face = static_cast<FT_Face>(face_);
  const FT_UInt index = FT_Get_Char_Index(face, character);
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return false;
  // Cleared only after a successful load: a failure leaves the caller's glyph as it was, and
  // records of an earlier glyph do not stay in front of the new ones.
  glyph = COutlineDesignGlyph();
  glyph.advance = static_cast<double>(face->glyph->advance.x);
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return true;
  const FT_Outline& outline = face->glyph->outline;
  if (outline.n_points == 0) return true;
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  glyph.xMin = static_cast<double>(box.xMin);
  glyph.yMin = static_cast<double>(box.yMin);
  glyph.xMax = static_cast<double>(box.xMax);
  glyph.yMax = static_cast<double>(box.yMax);
  RecordWriter writer(glyph.records);
  int first = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    // FreeType stores the index of each contour's last point: ends 3 and 7 mean points 0 to 3 and
    // 4 to 7.
    const int last = outline.contours[c];
    writer.Contour(outline.points, outline.tags, first, last);
    first = last + 1;
  }
  return true;
}

bool COutlineFont::MakeGlyphList(char32_t character, unsigned list, COutlineGlyphMetrics& metrics) {
  std::vector<Contour> contours;
  bool evenOdd = false;
  // The outline comes first, so a missing glyph leaves the display list untouched.
  if (!GlyphOutline(character, contours, metrics, evenOdd)) return false;
  GLUtesselator* tess = gluNewTess();
  if (!tess) return false;
  TessellationScratch scratch;
  using Callback = _GLUfuncptr;
  gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<Callback>(TessBegin));
  gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<Callback>(TessVertex));
  gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<Callback>(TessEnd));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(TessCombine));
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, evenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
  // The contours lie in z = 0, so the normal is known; stating it fixes the winding direction
  // instead of leaving GLU to derive one from the points.
  gluTessNormal(tess, 0.0, 0.0, 1.0);
  // The callbacks issue the GL calls, so the list has to be open before the polygon begins and
  // until it ends.
  glNewList(list, GL_COMPILE);
  glNormal3f(0.0f, 0.0f, 1.0f);
  gluTessBeginPolygon(tess, &scratch);
  for (Contour& contour : contours) {
    gluTessBeginContour(tess);
    // GLU keeps these pointers and hands them back to TessVertex, so the contours must stay
    // unchanged until gluTessEndPolygon returns.
    for (auto& point : contour) gluTessVertex(tess, point.data(), point.data());
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  // The pen moves on, so that the lists of a text can be called one after the other.
  glTranslatef(metrics.advanceX, 0.0f, 0.0f);
  glEndList();
  gluDeleteTess(tess);
  return true;
}

// An average of zero or less in the OS/2 table is treated like a missing table.
double COutlineFont::AverageCharWidth() {
  if (!face_) return 0.0;
  auto face = static_cast<FT_Face>(face_);
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->xAvgCharWidth > 0)
    return os2->xAvgCharWidth;
  COutlineDesignGlyph x;
  return DesignGlyph(U'x', x) ? x.advance : 0.0;
}
