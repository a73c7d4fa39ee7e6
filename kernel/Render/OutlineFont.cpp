#include "Render/OutlineFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <deque>
#include <filesystem>
#include <vector>

#ifdef MILLROOK_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

constexpr int kEmPixels = 64;     // the size the outlines are loaded at
constexpr int kCurveSteps = 8;    // chords per Bezier piece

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

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* walk = static_cast<OutlineWalk*>(user);
  const double x0 = walk->lastX, y0 = walk->lastY, x1 = OutlineWalk::X(control), y1 = OutlineWalk::Y(control);
  const double x2 = OutlineWalk::X(to), y2 = OutlineWalk::Y(to);
  for (int i = 1; i <= kCurveSteps; ++i) {
    const double t = static_cast<double>(i) / kCurveSteps, s = 1.0 - t;
    walk->Add(s * s * x0 + 2 * s * t * x1 + t * t * x2, s * s * y0 + 2 * s * t * y1 + t * t * y2);
  }
  return 0;
}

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
  std::deque<std::array<double, 3>> made;
};

void TessBegin(GLenum type) { glBegin(type); }
void TessVertex(void* data) { glVertex3dv(static_cast<const GLdouble*>(data)); }
void TessEnd() { glEnd(); }
void TessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user) {
  auto* scratch = static_cast<TessellationScratch*>(user);
  scratch->made.push_back({coords[0], coords[1], coords[2]});
  *out = scratch->made.back().data();
}

}  // namespace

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
  for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored)) return path;
  }
  return {};
}

COutlineFont::COutlineFont(const std::string& fontFile) {
  if (!fontFile.empty()) Open(&fontFile);
}

COutlineFont::COutlineFont(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes, bytes + size) {
  if (!bytes_.empty()) Open(nullptr);
}

void COutlineFont::Open(const std::string* file) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return;
  library_ = library;
  FT_Face face = nullptr;
  const FT_Error error = file ? FT_New_Face(library, file->c_str(), 0, &face)
                              : FT_New_Memory_Face(library, bytes_.data(), static_cast<FT_Long>(bytes_.size()), 0, &face);
  if (error != 0) return;
  if (FT_Set_Pixel_Sizes(face, 0, kEmPixels) != 0) {
    FT_Done_Face(face);
    return;
  }
  face_ = face;
}

COutlineFont::~COutlineFont() {
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool COutlineFont::GlyphOutline(char32_t character, std::vector<Contour>& contours, COutlineGlyphMetrics& metrics,
                                bool& evenOdd) {
  if (!face_) return false;
  auto face = static_cast<FT_Face>(face_);
  const FT_UInt index = FT_Get_Char_Index(face, character);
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

bool COutlineFont::MakeGlyphList(char32_t character, unsigned list, COutlineGlyphMetrics& metrics) {
  std::vector<Contour> contours;
  bool evenOdd = false;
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
  gluTessNormal(tess, 0.0, 0.0, 1.0);
  glNewList(list, GL_COMPILE);
  glNormal3f(0.0f, 0.0f, 1.0f);
  gluTessBeginPolygon(tess, &scratch);
  for (Contour& contour : contours) {
    gluTessBeginContour(tess);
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
