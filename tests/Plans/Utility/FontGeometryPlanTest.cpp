// The font geometry plan: outline records by hand for the span rules and the size checks, then real glyphs of
// the bundled DejaVu face for the pen, the scale and the closing of every contour.

#include <gtest/gtest.h>

#include <cstring>

#include "Formats/IGES/Entities/Curves/IGESCompositeCurve.h"
#include "Formats/IGES/Entities/Curves/IGESCopiousData.h"
#include "Formats/IGES/Entities/Curves/IGESLine.h"
#include "Formats/IGES/Entities/Curves/IGESRationalBSplineCurve.h"
#include "Plans/Lettering/FontGeometryPlan.h"
#include "Render/OutlineFont.h"
#include "Runtime/Exceptions.h"
#include "UI/PlanDialogFactory.h"
#include "UtilityPlanFixture.h"
#include "Runtime/Ids.h"

namespace {

using namespace utility_test;
using Points = std::vector<CVector2d>;

// Outline records as the font layer writes them.
struct Records {
  // The buffer holds consecutive contours, each a 16-byte header followed by its curve records.
  // Values are appended without padding, so a curve's 32-bit coordinates follow its two 16-bit
  // fields directly.
  std::vector<std::uint8_t> bytes;
  // Offset of the size field of the contour being written. Contour sets it and End patches the
  // bytes there, so one contour must be ended before the next is started.
  std::size_t header = 0;
  // Appends the raw bytes of v. The width of T decides the record's layout, which is why callers
  // cast or name the type instead of passing a plain int. The copy goes through memcpy because the
  // offset need not be aligned for T.
  template <class T>
  void Put(T v) {
    const std::size_t at = bytes.size();
    bytes.resize(at + sizeof v);
    std::memcpy(bytes.data() + at, &v, sizeof v);
  }
  // Writes a 16.16 fixed-point number: 1 becomes 65536 and -2 becomes -131072. The cast drops
  // anything finer than 1/65536, so whole test coordinates survive exactly.
  void Fixed(double v) { Put(static_cast<std::int32_t>(v * 65536)); }
  void Contour(CVector2d start) {
    header = bytes.size();
    // A placeholder for the contour's size, which is not known until its curves are written; End
    // fills it in.
    Put<std::uint32_t>(0);
    Put<std::uint32_t>(OutlineRecord::kPolygonType);
    Fixed(start.x);
    Fixed(start.y);
  }
  // Writes one curve record: kind, count, then the points. A claimedCount of 0 or more replaces
  // the count field but not the points, so a record can claim 40 points while carrying two.
  void Curve(std::uint16_t kind, const Points& points, int claimedCount = -1) {
    Put(kind);
    Put(static_cast<std::uint16_t>(claimedCount < 0 ? points.size() : static_cast<std::size_t>(claimedCount)));
    for (const CVector2d& p : points) Fixed(p.x), Fixed(p.y);
  }
  void End() {
    // The size includes the header itself. A contour with one curve of three points gives 16 + 4 +
    // 3 * 8 = 44. Call this after the last curve, or the size falls short of the data.
    const auto size = static_cast<std::uint32_t>(bytes.size() - header);
    std::memcpy(bytes.data() + header, &size, 4);
  }
};

class FontGeometryPlanTest : public UtilityPlanTest {
protected:
  // Runs before each test body, so that the plan type is registered before a test creates a plan
  // by its number.
  FontGeometryPlanTest() { RegisterFontGeometryPlan(); }

  // Creates the plan without running it. Values are macro text, so a string parameter has to bring
  // its own quotation marks.
  CEntityKey Plan(const std::vector<std::pair<CString, CString>>& parameters) {
    return CreateLikeMacro(CFontGeometryPlan::kTypeNumber, {}, parameters);
  }
  // The composite curves of the plan's output.
  std::vector<CEntityKey> Contours(CEntityKey plan) { return Members(OutputOf(plan, ParameterId::Geometry)); }

  // The defining points of each member of a composite curve, in order.
  std::vector<Points> Pieces(CEntityKey composite) {
    // One entry is pushed per member curve. A member that is none of the three types below leaves
    // an empty entry instead of vanishing, so a comparison with the expected pieces still notices
    // it.
    std::vector<Points> pieces;
    CEntityHolderR<IGESCompositeCurve> c(&db, composite, true);
    for (CEntityKey key : c->curves) {
      CEntityHolderR<CEntityBase> e(&db, key, true);
      Points p;
      if (const auto* data = dynamic_cast<const IGESCopiousData*>(e.get()))
        for (std::size_t i = 0; i < data->x.size(); ++i) p.push_back({data->x[i], data->y[i]});
      // These are the control points, not samples of the curve: a quadratic span reads as three
      // points and a cubic one as four.
      if (const auto* spline = dynamic_cast<const IGESRationalBSplineCurve*>(e.get()))
        for (std::size_t i = 0; i < spline->x.size(); ++i) p.push_back({spline->x[i], spline->y[i]});
      if (const auto* line = dynamic_cast<const IGESLine*>(e.get()))
        p = {{line->start.x, line->start.y}, {line->end.x, line->end.y}};
      pieces.push_back(p);
    }
    return pieces;
  }
  // Flattens the contours into one list and loses where one ends and the next begins. Tests that
  // check closing go through Contours and Pieces instead.
  std::vector<Points> AllPieces(CEntityKey plan) {
    std::vector<Points> all;
    for (CEntityKey c : Contours(plan))
      for (Points& p : Pieces(c)) all.push_back(std::move(p));
    return all;
  }

  // Runs the walk of one evaluator over hand-made records at scale 1; returns its answer.
  bool Walk(const Records& records, CEntityKey& plan) {
    // The plan is handed back through the reference because the walk writes its contours into that
    // plan's output, where the caller reads them afterwards.
    plan = Plan({});
    // The evaluator is built directly and the plan is not run, so no text or font takes part in
    // these tests.
    EvaFontGeometryPlan evaluator(&db, plan);
    // Passes the real length of the buffer, which may contradict the size a contour's header
    // states. With the pen at the origin and scale 1, output coordinates equal the recorded ones.
    return evaluator.AddGlyphOutline(records.bytes.size(), records.bytes.data(), CVector2d(0, 0), 1.0);
  }
};

// A negative height is in pixels: 16 * 72 / 96 = 12 points. A positive height is taken as points
// directly. For height 0, 11 * 72 / 96 = 8.25, which rounds to 8.
TEST(FontGeometryScale, PointsToMillimetresPerUnit) {
  const struct {
    std::int32_t height;
    double emMillimetres;
  } cases[] = {
      {-16, 12 * 0.35277778},  // 12 points at 96 pixels per inch
      {12, 12 * 0.35277778},
      {0, 8 * 0.35277778},  // the default height, -11 pixels, rounds to 8 points
  };
  // Scale gives millimetres per design unit, so multiplying by the 2048 units of the em gives the
  // em's size, which is easier to state in the table.
  for (const auto& c : cases)
    EXPECT_NEAR(EvaFontGeometryPlan::Scale(c.height, 2048) * 2048, c.emMillimetres, 1e-6) << c.height;
}

TEST(FontGeometryScale, AWidthIsTheAverageCharacterWidthInTheUnitsOfTheHeight) {
  // A face of 2048 units to the em whose average letter is 1024 wide: at 16 units high it averages 8.
  const struct {
    std::int32_t width, height;
    double factor;
  } cases[] = {
      {0, -16, 1.0},   // the face's own proportions
      {8, -16, 1.0},   // its own average
      {16, -16, 2.0},  // twice as wide
      {-4, -16, 0.5},  // the sign is the engine's business, not the width's
      {8, 16, 1.0},    // a height in points asks the same
      {11, 0, 2.0},    // the default height is 11 units
  };
  // The factor is the size of the width over the average at that height. At 11 units the average
  // is 1024 * 11 / 2048 = 5.5, so a width of 11 gives 2.
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(EvaFontGeometryPlan::WidthFactor(c.width, c.height, 2048, 1024.0), c.factor)
        << c.width << " at " << c.height;
  // A face that states no width cannot be stretched.
  EXPECT_EQ(EvaFontGeometryPlan::WidthFactor(16, -16, 2048, 0.0), 1.0);
}

TEST_F(FontGeometryPlanTest, QuadraticRunMakesSpansThroughImpliedMidpointsAndCloses) {
  Records r;
  r.Contour({0, 0});
  // The first two points are controls and the last is the end of the run. Between the controls
  // lies an implied point on the curve, ((1 + 3) / 2, 2) = (2, 2), where the two spans meet.
  r.Curve(OutlineRecord::kQuadratic, {{1, 2}, {3, 2}, {4, 0}});
  r.End();
  CEntityKey plan;
  ASSERT_TRUE(Walk(r, plan));
  // The run ends at (4, 0), away from the start, so a separate line back to (0, 0) is the third
  // piece. Exact comparison works because these coordinates and their midpoint have exact binary
  // values.
  EXPECT_EQ(AllPieces(plan), (std::vector<Points>{{{0, 0}, {1, 2}, {2, 2}}, {{2, 2}, {3, 2}, {4, 0}}, {{4, 0}, {0, 0}}}));
}

TEST_F(FontGeometryPlanTest, CubicSpansJoinAndAPolylineClosesThroughItsOwnPoints) {
  Records r;
  r.Contour({0, 0});
  // Six points make two spans of three; each span takes the end of the one before as its first
  // point, so (1, 0) appears in both.
  r.Curve(OutlineRecord::kCubic, {{0, 1}, {1, 1}, {1, 0}, {2, -1}, {3, -1}, {3, 0}});
  // The polyline starts at the current point (3, 0). As the last curve it takes the closing point
  // (0, 0) into its own piece, so no extra line follows.
  r.Curve(OutlineRecord::kPolyline, {{3, -2}});
  r.End();
  CEntityKey plan;
  ASSERT_TRUE(Walk(r, plan));
  EXPECT_EQ(AllPieces(plan), (std::vector<Points>{{{0, 0}, {0, 1}, {1, 1}, {1, 0}},
                                                  {{1, 0}, {2, -1}, {3, -1}, {3, 0}},
                                                  {{3, 0}, {3, -2}, {0, 0}}}));
}

TEST_F(FontGeometryPlanTest, RecordsRunningPastTheBufferAreRefused) {
  // The true contour is 16 + 4 + 2 * 8 = 36 bytes. A count of 40 would need 320 bytes of points,
  // and a count of 0 is refused rather than skipped as an empty curve.
  const struct {
    const char* name;
    int claimedCount;
    bool truncateHeader;
  } cases[] = {{"point count beyond the contour", 40, false},
               {"zero point count", 0, false},
               {"contour size beyond the buffer", -1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Records r;
    r.Contour({0, 0});
    r.Curve(OutlineRecord::kPolyline, {{1, 0}, {1, 1}}, c.claimedCount);
    r.End();
    // Cut after End, so the header still states 36 bytes while 32 remain. The count is the true
    // one in this case, which leaves the sizes as the contradiction.
    if (c.truncateHeader) r.bytes.resize(r.bytes.size() - 4);
    CEntityKey plan;
    EXPECT_FALSE(Walk(r, plan));
  }
}

// Opens the same face directly, so that expected advances and boxes come from the font's design
// units and not from the plan under test.
class FontGeometryGlyphTest : public FontGeometryPlanTest {
protected:
  void SetUp() override {
    font = std::make_unique<COutlineFont>(FindFontFile("DejaVu Sans", nullptr));
    // GTEST_SKIP returns from SetUp and the test body then does not run, so em and scale are not
    // used while they are still 0.
    if (!font->IsUsable()) GTEST_SKIP() << "no DejaVu Sans (scripts/setup.sh installs fonts-dejavu-core)";
    em = font->UnitsPerEm();
    // The height must stay the same as the FontHeight that the tests give their plans, since
    // expected coordinates are multiplied by this scale.
    scale = EvaFontGeometryPlan::Scale(-16, em);
  }
  CEntityKey Text(const char16_t* text) {
    const CEntityKey plan = Plan({{u"Text", CString(u"\"") + text + u"\""},
                                  {u"FontHeight", u"-16"},
                                  {u"FontFaceName", u"\"DejaVu Sans\""}});
    // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used in
    // a function that returns a key.
    EXPECT_TRUE(Run(plan));
    return plan;
  }
  // Takes the pieces by value, so the caller's list stays as it was and can be shifted again for
  // another letter.
  static std::vector<Points> Shifted(std::vector<Points> pieces, double dx, double dy) {
    for (Points& p : pieces)
      for (CVector2d& q : p) q = {q.x + dx, q.y + dy};
    return pieces;
  }
  static void ExpectNear(const std::vector<Points>& a, const std::vector<Points>& b) {
    // The sizes are asserted before anything is indexed. A failure here leaves this helper only;
    // the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i].size(), b[i].size()) << i;
      for (std::size_t j = 0; j < a[i].size(); ++j) {
        EXPECT_NEAR(a[i][j].x, b[i][j].x, 1e-9);
        EXPECT_NEAR(a[i][j].y, b[i][j].y, 1e-9);
      }
    }
  }
  std::unique_ptr<COutlineFont> font;
  int em = 0;
  double scale = 0.0;
};

TEST_F(FontGeometryGlyphTest, SecondLetterFollowsTheFirstsAdvanceAndANewLineStartsOneEmLower) {
  COutlineDesignGlyph a;
  ASSERT_TRUE(font->DesignGlyph(U'A', a));
  const std::vector<Points> letterA = AllPieces(Text(u"A")), letterB = AllPieces(Text(u"B"));
  std::vector<Points> expected = letterA;
  // The advance is in design units and needs the scale to become millimetres. B's outline, made
  // with the pen at 0, is expected to move by A's advance alone.
  for (Points& p : Shifted(letterB, a.advance * scale, 0)) expected.push_back(p);
  ExpectNear(AllPieces(Text(u"AB")), expected);

  // Starts again from the first A. The second A returns to x = 0 and drops by em * scale, which is
  // 12 points or about 4.23 mm at this height.
  expected = letterA;
  for (Points& p : Shifted(letterA, 0, -em * scale)) expected.push_back(p);
  // The macro text carries CR LF as escapes.
  ExpectNear(AllPieces(Text(u"A\\r\\nA")), expected);
}

TEST_F(FontGeometryGlyphTest, EveryContourClosesAndTheBoxIsTheGlyphsInMillimetres) {
  for (const char16_t* letter : {u"O", u"g", u"8", u"W"}) {
    SCOPED_TRACE(CString(letter).ToUtf8());
    // Starting values beyond any coordinate, so that the first point replaces all four.
    double xMin = 1e300, yMin = 1e300, xMax = -1e300, yMax = -1e300;
    const CEntityKey plan = Text(letter);
    // Without this an empty output would pass the closing checks below, since their loop would not
    // run.
    ASSERT_FALSE(Contours(plan).empty());
    for (CEntityKey contour : Contours(plan)) {
      const std::vector<Points> pieces = Pieces(contour);
      ASSERT_FALSE(pieces.empty());
      EXPECT_NEAR(pieces.front().front().x, pieces.back().back().x, 1e-9);
      EXPECT_NEAR(pieces.front().front().y, pieces.back().back().y, 1e-9);
      // Each piece must begin where the previous one ended; together with the check of the two
      // outer ends this makes the contour a closed chain.
      for (std::size_t i = 1; i < pieces.size(); ++i) {
        EXPECT_NEAR(pieces[i].front().x, pieces[i - 1].back().x, 1e-9);
        EXPECT_NEAR(pieces[i].front().y, pieces[i - 1].back().y, 1e-9);
      }
      // The extent is taken over control points too, so it agrees with the glyph's box only if no
      // control point lies outside that box.
      for (const Points& p : pieces)
        for (const CVector2d& q : p)
          xMin = std::min(xMin, q.x), yMin = std::min(yMin, q.y), xMax = std::max(xMax, q.x), yMax = std::max(yMax, q.y);
    }
    COutlineDesignGlyph glyph;
    // The letters are ASCII, so the first unit of the string is the whole code point.
    ASSERT_TRUE(font->DesignGlyph(CString(letter).str()[0], glyph));
    EXPECT_NEAR(xMin, glyph.xMin * scale, 1e-9);
    EXPECT_NEAR(yMin, glyph.yMin * scale, 1e-9);
    EXPECT_NEAR(xMax, glyph.xMax * scale, 1e-9);
    EXPECT_NEAR(yMax, glyph.yMax * scale, 1e-9);
  }
}

TEST_F(FontGeometryGlyphTest, FontWidthStretchesTheLettersAndTheirAdvanceAcrossOnly) {
  const auto wide = [&](const char16_t* text, const char16_t* width) {
    const CEntityKey plan = Plan({{u"Text", CString(u"\"") + text + u"\""},
                                  {u"FontHeight", u"-16"},
                                  {u"FontWidth", width},
                                  {u"FontFaceName", u"\"DejaVu Sans\""}});
    EXPECT_TRUE(Run(plan));
    return AllPieces(plan);
  };
  const double factor = EvaFontGeometryPlan::WidthFactor(20, -16, em, font->AverageCharWidth());
  // A factor of 1 would make the stretched and the plain text equal, and the comparison below
  // would prove nothing.
  ASSERT_GT(factor, 1.0);
  std::vector<Points> expected = AllPieces(Text(u"AB"));
  // Scaling x from the origin covers outlines and advance at once: a point q of B lies at (advance
  // + q) * factor. The y values stay as they are.
  for (Points& p : expected)
    for (CVector2d& q : p) q.x *= factor;
  ExpectNear(wide(u"AB", u"20"), expected);
  // Width 0 keeps the face's own proportions.
  ExpectNear(wide(u"AB", u"0"), AllPieces(Text(u"AB")));
}

// Weight and slant are asked of fontconfig: the letter's box is that of the face it matches for them, which is
// not the regular face's.
TEST_F(FontGeometryGlyphTest, WeightAndItalicChooseTheMatchingFace) {
  const std::string regular = FindFontFile("DejaVu Sans", nullptr);
  // The style is what the two parameter texts must amount to. Weight 0 asks for no particular
  // weight, and an italic of 257 counts as true just as 1 does.
  const struct {
    const char16_t* weight;
    const char16_t* italic;
    COutlineFontStyle style;
  } cases[] = {{u"700", u"0", {700, false}}, {u"0", u"1", {0, true}}, {u"700", u"257", {700, true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(CString(c.weight).ToUtf8() + " " + CString(c.italic).ToUtf8());
    const std::string file = FindFontFile("DejaVu Sans", nullptr, c.style);
    // The search returns the regular file when nothing closer is installed. The case is then
    // passed over with a note, since the width check below could not hold.
    if (file == regular) {
      std::printf("no other DejaVu Sans face for this style is installed\n");
      continue;
    }
    const CEntityKey plan = Plan({{u"Text", u"\"l\""}, {u"FontHeight", u"-16"}, {u"FontFaceName", u"\"DejaVu Sans\""},
                                  {u"FontWeight", c.weight}, {u"FontItalic", c.italic}});
    ASSERT_TRUE(Run(plan));
    double xMin = 1e300, xMax = -1e300;
    for (const Points& p : AllPieces(plan))
      for (const CVector2d& q : p) xMin = std::min(xMin, q.x), xMax = std::max(xMax, q.x);
    COutlineFont styled(file);
    COutlineDesignGlyph glyph, plain;
    ASSERT_TRUE(styled.DesignGlyph(U'l', glyph));
    ASSERT_TRUE(font->DesignGlyph(U'l', plain));
    EXPECT_NEAR(xMin, glyph.xMin * scale, 1e-9);
    EXPECT_NEAR(xMax, glyph.xMax * scale, 1e-9);
    // Shows that the two faces really differ in this letter; otherwise a plan that ignored the
    // style would pass the box checks as well.
    EXPECT_NE(glyph.xMax - glyph.xMin, plain.xMax - plain.xMin);
  }
}

TEST_F(FontGeometryGlyphTest, AnUnknownFaceFallsBackAndABlankOnlyMovesThePen) {
  const CEntityKey plan = Plan({{u"Text", u"\" \""}, {u"FontFaceName", u"\"Tahoma\""}});
  log.Clear();
  // Neither a face that may not be installed nor a text without outlines is a failure: the run
  // succeeds with an empty output.
  EXPECT_TRUE(Run(plan));
  EXPECT_TRUE(Contours(plan).empty());
}

// The plan's sheet shows its text in the font its parameters describe, as they are edited.
TEST_F(FontGeometryPlanTest, TheSheetShowsTheTextInTheChosenFont) {
  const auto sheet = CreatePlanDialog(&db, db.GetSingletonEntity(CFontGeometryPlan::kTypeNumber));
  ASSERT_EQ(sheet->Tabs().size(), 1u);
  CPlanBasePage& page = *sheet->Tabs().front();
  EXPECT_EQ(page.TemplateNumber(), CFontGeometryGeneralPage::kTemplateNumber);
  ASSERT_TRUE(page.OnInitDialog());
  CPlanParameterCtrl* text = page.FindControl(ParameterId::Text);
  ASSERT_NE(text, nullptr);
  // These are the values of a plan nobody has edited, read before the sheet sets anything.
  EXPECT_EQ(text->Window().font.face, CString(u"Tahoma"));
  EXPECT_EQ(text->Window().font.height, CFontGeometryPlan::kDefaultFontHeight);
  EXPECT_EQ(text->Window().font.weight, 0);
  EXPECT_FALSE(text->Window().font.italic);

  // Set through the sheet and refreshed, as a page does after another of its controls is left.
  ASSERT_TRUE(sheet->SetParameterText(ParameterId::FontFaceName, u"\"DejaVu Serif\""));
  ASSERT_TRUE(sheet->SetParameterText(ParameterId::FontHeight, u"-24"));
  page.UpdateControls(true);
  EXPECT_EQ(text->Window().font.face, CString(u"DejaVu Serif"));
  EXPECT_EQ(text->Window().font.height, -24);

  // Typed into the page's own controls and taken when the page applies its entries.
  CPlanParameterCtrl* weight = page.FindControl(ParameterId::FontWeight);
  CPlanParameterCtrl* italic = page.FindControl(ParameterId::FontItalic);
  ASSERT_NE(weight, nullptr);
  ASSERT_NE(italic, nullptr);
  CControlWindow bold, slanted;
  bold.text = u"700";
  slanted.text = u"1";
  weight->Edit(bold);
  italic->Edit(slanted);
  // No UpdateControls follows: the exchange alone has to carry the new weight and slant into the
  // text control's font.
  ASSERT_TRUE(page.DoDataExchange(true));
  EXPECT_EQ(text->Window().font.weight, 700);
  EXPECT_TRUE(text->Window().font.italic);
  // A face name longer than a font description holds is cut to its 31 characters.
  ASSERT_TRUE(sheet->SetParameterText(ParameterId::FontFaceName, u"\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\""));
  page.UpdateControls(true);
  EXPECT_EQ(text->Window().font.face, CString(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"));
}

}  // namespace
