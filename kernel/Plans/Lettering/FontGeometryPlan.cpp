/*
 * Turns a text into IGES curves in the shape of a font's glyph outlines. Execute picks the font
 * file and walks the characters with a pen in font design units; AddGlyphOutline decodes the
 * outline records of each glyph and makes one composite curve per contour in the primary output.
 * Pen and points stay in design units until Contour::Place scales them to millimetres. The dialog
 * page shows its text field in the same font, since both take the settings from GetLogFont.
 */
#include "Plans/Lettering/FontGeometryPlan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Formats/IGES/Entities/Curves/IGESCompositeCurve.h"
#include "Formats/IGES/Entities/Curves/IGESCopiousData.h"
#include "Formats/IGES/Entities/Curves/IGESLine.h"
#include "Formats/IGES/Entities/Curves/IGESRationalBSplineCurve.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Render/OutlineFont.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

// 25.4 mm per inch divided by 72 points per inch.
constexpr float kMillimetresPerPoint = 0.35277778f;
// Converts negative font heights, which are given in pixels, to points.
constexpr int kPixelsPerInch = 96;
// Windows font descriptions hold 32 characters for the face name, the last being the terminator.
constexpr std::size_t kFaceNameLength = 31;

// Copied byte by byte, because a record may start at an address that is not aligned for the type.
// The bytes are taken in the machine's own order.
std::uint32_t ReadU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
std::uint16_t ReadU16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
// A 16.16 fixed-point number: the upper half is signed, the lower half always adds a positive
// fraction. -1.5 is stored as 0xFFFE8000, which gives -2 + 0.5.
double ReadFixed(const std::uint8_t* p) {
  const auto v = static_cast<std::int32_t>(ReadU32(p));
  return static_cast<double>(v >> 16) + static_cast<double>(v & 0xFFFF) / 65536.0;
}
CVector2d ReadPoint(const std::uint8_t* p) { return CVector2d(ReadFixed(p), ReadFixed(p + 4)); }

}  // namespace

// What the curves of one contour share while they are made: its start point and the pen in design
// units, the scales to millimetres, and the keys of the curves so far in drawing order. Place
// moves a point by the pen first and scales the sum, so the pen must not be scaled beforehand.
struct EvaFontGeometryPlan::Contour {
  CVector2d start;
  CVector2d pen;
  double scaleX = 0.0, scaleY = 0.0;
  EntityList keys;
  CVector2d Place(const CVector2d& p) const { return CVector2d((p.x + pen.x) * scaleX, (p.y + pen.y) * scaleY); }
};

CFontGeometryPlan::CFontGeometryPlan() : CMachiningBasePlan(kTypeNumber) {
  AddStringParameter(ParameterId::Text, u"Orvane");
  AddIntParameter(ParameterId::FontHeight, kDefaultFontHeight);
  for (ParameterId id : {ParameterId::FontWidth, ParameterId::FontEscapement, ParameterId::FontOrientation,
                         ParameterId::FontWeight, ParameterId::FontItalic, ParameterId::FontUnderline,
                         ParameterId::FontStrikeout, ParameterId::FontCharSet, ParameterId::FontOutPrecision,
                         ParameterId::FontClipPrecision, ParameterId::FontQuality, ParameterId::FontPitchAndFamily})
    AddIntParameter(id, id == ParameterId::FontCharSet ? 1 : 0);
  AddStringParameter(ParameterId::FontFaceName, u"Tahoma");
  AddIntParameter(ParameterId::FontColor, 0);
}

void CFontGeometryPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CMachiningBasePlan::Write(archive);
}

void CFontGeometryPlan::Read(EntityArchive& archive) {
  // The version was written before the base data. Any number other than kClassVersion throws.
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CMachiningBasePlan::Read(archive);
}

bool CFontGeometryPlan::CreateOutputs(EvaPlan& evaluator) {
  const bool base = CMachiningBasePlan::CreateOutputs(evaluator);
  return AddOutput(ParameterId::Geometry, CollectionType::Entity) && base;
}

// Millimetres per design unit. A positive height is in points, a negative one in pixels at 96 per
// inch and rounded to whole points: -16 becomes 12 points, which for 2048 units per em is 12 ×
// 0.35277778 / 2048, about 0.00207. An em size of zero or less gives 0.
double EvaFontGeometryPlan::Scale(std::int32_t fontHeight, int unitsPerEm) {
  if (unitsPerEm <= 0) return 0.0;
  // The font engine takes a height of 0 as its default height.
  if (fontHeight == 0) fontHeight = CFontGeometryPlan::kDefaultFontHeight;
  const double points =
      fontHeight > 0 ? fontHeight : std::round(-static_cast<double>(fontHeight) * 72.0 / kPixelsPerInch);
  return points * static_cast<double>(kMillimetresPerPoint) / unitsPerEm;
}

// Creates an entity of the given IGES type, lets the callback fill it while it is open for
// writing, and returns its key. The callbacks cast without a check, so the type number must match
// the class they cast to: 102 composite curve, 106 copious data, 110 line, 126 rational B-spline
// curve. The callback runs before the return, so it may capture locals by reference.
CEntityKey EvaFontGeometryPlan::MakeCurve(std::int32_t type, const std::function<void(CEntityBase&)>& fill) {
  CEntityDatabase* database = GetDatabase();
  CEntityKey key;
  if (!database->CreateEntity(type, key))
    ThrowAtSourceLocation("Plans\\FontGeometryPlan", __LINE__, MessageId::FailedToCreateEntity);
  CDtbObjectPtrW<CEntityBase> entity = database->OpenForWrite(key, true);
  fill(*entity);
  return key;
}

void EvaFontGeometryPlan::AddClosingLine(Contour& contour, CVector2d last) {
  contour.keys.Append(MakeCurve(110, [&](CEntityBase& e) {
    static_cast<IGESLine&>(e).SetEndPoints(contour.Place(last), contour.Place(contour.start));
  }));
}

// Splits a TrueType quadratic record into single Bézier spans. All points but the last are control
// points; the curve passes through the midpoint between two neighbouring controls, which the
// record leaves out. Controls P0 and P1 with end P2 give two spans: start, P0, midpoint of P0 and
// P1, then that midpoint, P1, P2. The caller must keep a valid point in front of the array and
// pass at least one point.
void EvaFontGeometryPlan::AddQuadraticSpline(Contour& contour, const CVector2d* points, std::size_t count,
                                             bool last) {
  // points[-1] is the record's start point.
  CVector2d a = points[-1];
  for (std::size_t u = 0; u < count;) {
    const CVector2d b = points[u];
    CVector2d c;
    // The last two points are a control and the real end point. A record of one point uses it as
    // both control and end; the step of 2 then passes count, which the loop condition allows for.
    if (u + 2 == count || u + 1 == count) {
      c = u + 1 < count ? points[u + 1] : b;
      u += 2;
    } else {
      // Two equal controls are taken as they are, without computing a midpoint.
      c = b == points[u + 1] ? b : CVector2d((b.x + points[u + 1].x) / 2, (b.y + points[u + 1].y) / 2);
      u += 1;
    }
    contour.keys.Append(MakeCurve(126, [&](CEntityBase& e) {
      static_cast<IGESRationalBSplineCurve&>(e).SetQuadraticBezier(contour.Place(a), contour.Place(b),
                                                                    contour.Place(c));
    }));
    // The next span begins exactly where this one ended, so the contour has no gaps.
    a = c;
  }
  if (last) AddClosingLine(contour, points[count - 1]);
}

// The point in front of the array is needed here as well. Unlike in the quadratic record, the end
// points are all stored, so nothing is interpolated.
void EvaFontGeometryPlan::AddCubicSpline(Contour& contour, const CVector2d* points, std::size_t count, bool last) {
  // One cubic span per (control, control, end) triple, each starting where the last ended.
  CVector2d a = points[-1];
  for (std::size_t u = 0; u + 3 <= count; u += 3) {
    const CVector2d p[4] = {contour.Place(a), contour.Place(points[u]), contour.Place(points[u + 1]),
                            contour.Place(points[u + 2])};
    contour.keys.Append(MakeCurve(126, [&](CEntityBase& e) {
      auto& curve = static_cast<IGESRationalBSplineCurve&>(e);
      // The quadratic call sets up the curve as a whole; the fields that depend on the degree are
      // then replaced. With upper index k = 3 and degree m = 3 there are four poles and weights
      // and k + m + 2 = 8 knots, whose numbering starts at -3. Changing one of these means
      // changing them all.
      curve.SetQuadraticBezier(p[0], p[1], p[3]);
      curve.k = 3;
      curve.m = 3;
      curve.knots = CKnotVector({0, 0, 0, 0, 1, 1, 1, 1}, -3);
      curve.weights = {1, 1, 1, 1};
      curve.x = {p[0].x, p[1].x, p[2].x, p[3].x};
      curve.y = {p[0].y, p[1].y, p[2].y, p[3].y};
      curve.z = {0, 0, 0, 0};
    }));
    a = points[u + 2];
  }
  if (last) AddClosingLine(contour, points[count - 1]);
}

// How much wider than normal the glyphs are to be drawn; a width of 0 keeps the font's own
// proportions. With height 20, 2048 units per em and an average width of 1024, the natural width
// is 10, so a width of 5 gives 0.5. The signs of width and height do not matter.
double EvaFontGeometryPlan::WidthFactor(std::int32_t fontWidth, std::int32_t fontHeight, int unitsPerEm,
                                        double averageWidth) {
  if (fontWidth == 0 || unitsPerEm <= 0 || averageWidth <= 0.0) return 1.0;
  if (fontHeight == 0) fontHeight = CFontGeometryPlan::kDefaultFontHeight;
  // The face's average width at the asked height, in the units of that height.
  const double natural = averageWidth * std::fabs(static_cast<double>(fontHeight)) / unitsPerEm;
  return std::fabs(static_cast<double>(fontWidth)) / natural;
}

bool EvaFontGeometryPlan::AddGlyphOutline(std::size_t size, const std::uint8_t* buffer, CVector2d pen,
                                          double scale) {
  return AddGlyphOutline(size, buffer, pen, scale, scale);
}

// Walks a buffer of contours, each with a header (byte length, type, start point) and a run of
// curve records. False when a length does not fit the buffer; composites of contours before that
// point stay in the output.
bool EvaFontGeometryPlan::AddGlyphOutline(std::size_t size, const std::uint8_t* buffer, CVector2d pen,
                                          double scaleX, double scaleY) {
  namespace rec = OutlineRecord;
  std::size_t at = 0;
  std::vector<CVector2d> points;
  while (at + rec::kHeaderBytes <= size) {
    const std::uint32_t bytes = ReadU32(buffer + at);
    // A length below the header size could keep the loop from moving on, and one beyond the rest
    // of the buffer would read past its end.
    if (bytes < rec::kHeaderBytes || bytes > size - at) return false;
    const std::uint8_t* contourEnd = buffer + at + bytes;
    Contour contour;
    contour.pen = pen;
    contour.scaleX = scaleX;
    contour.scaleY = scaleY;
    contour.start = ReadPoint(buffer + at + 8);
    if (ReadU32(buffer + at + 4) == rec::kPolygonType) {
      const std::uint8_t* p = buffer + at + rec::kHeaderBytes;
      CVector2d previous = contour.start;
      while (p < contourEnd) {
        if (static_cast<std::size_t>(contourEnd - p) < rec::kCurveBytes) return false;
        const std::uint16_t kind = ReadU16(p), count = ReadU16(p + 2);
        p += rec::kCurveBytes;
        // Dividing the bytes left by the point size tests the count before any point is read. An
        // empty record is refused too, because the code below needs a last point.
        if (count == 0 || static_cast<std::size_t>(contourEnd - p) / rec::kPointBytes < count) return false;
        // points[0] is the record's start point, the last point of the record before.
        points.assign(1, previous);
        for (std::uint16_t i = 0; i < count; ++i) points.push_back(ReadPoint(p + i * rec::kPointBytes));
        p += count * rec::kPointBytes;
        // The record that reaches the end of the contour also has to lead back to its start.
        const bool last = p >= contourEnd;
        switch (kind) {
          case rec::kPolyline:
            contour.keys.Append(MakeCurve(106, [&](CEntityBase& e) {
              auto& data = static_cast<IGESCopiousData&>(e);
              data.ip = 1;
              // The start point closes the polyline and is taken off again after the copy, so that
              // points holds just the record's own points when previous is set.
              if (last) points.push_back(contour.start);
              for (const CVector2d& q : points) {
                const CVector2d m = contour.Place(q);
                data.x.push_back(m.x);
                data.y.push_back(m.y);
                data.z.push_back(0.0);
              }
              data.n = static_cast<std::int32_t>(data.x.size());
              if (last) points.pop_back();
            }));
            break;
          case rec::kQuadratic: AddQuadraticSpline(contour, points.data() + 1, count, last); break;
          case rec::kCubic: AddCubicSpline(contour, points.data() + 1, count, last); break;
          default: break;
        }
        previous = points.back();
      }
    }
    // The curves were appended in drawing order, which the composite needs to form a connected
    // path.
    const CEntityKey composite = MakeCurve(102, [&](CEntityBase& e) {
      static_cast<IGESCompositeCurve&>(e).SetCurvesFromList(contour.keys);
    });
    AddKeyToPrimaryOutput(composite);
    at += bytes;
  }
  return true;
}

// Collects the font settings of a plan; a parameter that cannot be read counts as 0. The second
// group goes into single bytes, so only the lowest 8 bits of those values are kept. The face name
// is cut to 31 characters.
CLogFont GetLogFont(EvaPlan& plan) {
  CLogFont font;
  for (auto [id, field] : {std::pair{ParameterId::FontHeight, &font.height}, {ParameterId::FontWidth, &font.width},
                           {ParameterId::FontEscapement, &font.escapement},
                           {ParameterId::FontOrientation, &font.orientation}, {ParameterId::FontWeight, &font.weight}})
    if (!plan.GetParameter(id, *field)) *field = 0;
  for (auto [id, field] :
       {std::pair{ParameterId::FontItalic, &font.italic}, {ParameterId::FontUnderline, &font.underline},
        {ParameterId::FontStrikeout, &font.strikeOut}, {ParameterId::FontCharSet, &font.charSet},
        {ParameterId::FontOutPrecision, &font.outPrecision}, {ParameterId::FontClipPrecision, &font.clipPrecision},
        {ParameterId::FontQuality, &font.quality}, {ParameterId::FontPitchAndFamily, &font.pitchAndFamily}}) {
    std::int32_t value = 0;
    *field = plan.GetParameter(id, value) ? static_cast<std::uint8_t>(value & 0xFF) : 0;
  }
  CString face;
  if (plan.GetParameter(ParameterId::FontFaceName, face)) font.faceName = face.Left(static_cast<int>(kFaceNameLength));
  return font;
}

// False, without any geometry, when the font cannot be used. An empty text succeeds and makes no
// curves.
bool EvaFontGeometryPlan::Execute(CPlanProgress* progress) {
  CString text;
  GetParameter(ParameterId::Text, text);
  const CLogFont logFont = GetLogFont(*this);
  const std::int32_t fontHeight = logFont.height, fontWidth = logFont.width;
  const std::string face = logFont.faceName.ToUtf8();
  COutlineFontStyle style;
  style.weight = std::max(0, logFont.weight);
  style.italic = logFont.italic != 0;
  std::string matched;
  // The search may settle on another face; its name comes back in matched and is logged below when
  // it differs from the one asked for.
  const std::string file = FindFontFile(face, &matched, style);
  COutlineFont font(file);
  const int em = font.UnitsPerEm();
  if (!font.IsUsable() || em <= 0) return false;
  if (matched != face)
    GetDatabase()->LogLine(LogSeverity::Information,
                           CString::FromUtf8("Font \"" + face + "\" is not installed; \"" + matched + "\" is used."));
  const double scale = Scale(fontHeight, em);
  // The height alone sets the vertical scale; the width setting stretches the horizontal one on
  // top of it.
  const double scaleX = scale * WidthFactor(fontWidth, fontHeight, em, font.AverageCharWidth());
  CVector2d pen(0.0, 0.0);
  const std::u16string& characters = text.str();
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const char16_t c = characters[i];
    // A carriage return (13) only moves the pen back to the left, a line feed (10) only moves it
    // down by one em. The pair CR LF starts a new line; with 2048 units per em the second line
    // lies at y = -2048.
    if (c == 13) {
      pen.x = 0.0;
    } else if (c == 10) {
      pen.y -= em;
    } else {
      COutlineDesignGlyph glyph;
      // A character for which the font gives no glyph draws nothing and leaves the pen where it
      // is.
      if (font.DesignGlyph(c, glyph)) {
        AddGlyphOutline(glyph.records.size(), glyph.records.data(), pen, scaleX, scale);
        // The advance is in design units like the pen, so it is added unscaled and the width
        // factor reaches the spacing through Place.
        pen.x += glyph.advance;
      }
    }
    if (progress) progress->SetProgress(static_cast<float>(i + 1) / static_cast<float>(characters.size()));
  }
  return true;
}

bool CFontGeometryGeneralPage::OnInitDialog() {
  // A repeated call does no work once the page is set up.
  if (IsInitialised()) return true;
  CPlanBasePage::OnInitDialog();
  ShowTextFont();
  return true;
}

bool CFontGeometryGeneralPage::DoDataExchange(bool saving) {
  const bool taken = CPlanBasePage::DoDataExchange(saving);
  // The base class has to take over the entered values first, so that the text field shows the
  // font just chosen.
  if (saving) ShowTextFont();
  return taken;
}

void CFontGeometryGeneralPage::UpdateControls(bool force) {
  CPlanBasePage::UpdateControls(force);
  ShowTextFont();
}

void CFontGeometryGeneralPage::ShowTextFont() {
  CPlanParameterCtrl* text = FindControl(ParameterId::Text);
  // The page may lack the text control or have no evaluator; the font is then left alone.
  if (!text || !Evaluator()) return;
  const CLogFont font = GetLogFont(*Evaluator());
  text->Window().font = CControlFont{font.faceName, font.height, font.weight, font.italic != 0};
}

CFontGeometryDlg::CFontGeometryDlg(CEntityDatabase* database, CEntityKey plan) : CPlanBaseDlg(database, plan) {
  AddPages({kTemplateNumber}, {});
}

void RegisterFontGeometryPlan() {
  // The static local makes the registration run once, however often the function is called.
  static const bool registered = [] {
    RegisterEntityClass(CFontGeometryPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CFontGeometryPlan(); });
    RegisterPlanEvaluatorClass<EvaFontGeometryPlan>(CFontGeometryPlan::kTypeNumber);
    RegisterPlanDialog(CFontGeometryPlan::kTypeNumber, MakePlanDialog<CFontGeometryDlg>);
    RegisterTemplatePage(CFontGeometryGeneralPage::kTemplateNumber,
                         [](CPlanBaseDlg& sheet, std::int32_t, bool) -> std::unique_ptr<CPlanBasePage> {
                           // The page works on the evaluator owned by the dialog sheet, so it must
                           // not outlive the sheet.
                           return std::make_unique<CFontGeometryGeneralPage>(&sheet.Evaluator());
                         });
    return true;
  }();
  (void)registered;
}
