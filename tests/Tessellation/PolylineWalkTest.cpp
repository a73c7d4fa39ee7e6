// The polyline walk that draws and spools tessellated curves, and the curve evaluators built on it.

#include <gtest/gtest.h>

#include "Database/DatabaseTestSupport.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurfacePCurve.h"
#include "Tessellation/Evaluators/PolylineWalk.h"
#include "Tessellation/Drawing/RecordingDrawContext.h"
#include "Tessellation/Entities/TessCurves.h"
#include "tests/Tessellation/TessEvaluatorTestSupport.h"
#include "Tessellation/TessellationClasses.h"

using testing_support::TestDatabase;

namespace {

// Appends word by word, so index jumps, arc kinds and break markers reach the walk just as a case
// lists them.
GridC FullPolyline(std::vector<CGridVal> words) {
  GridC p;
  for (CGridVal w : words) p.Append(w);
  return p;
}

// What a drawing showed, one letter per piece: S segment, A arc, V vertical arc, E end; '+' after a piece that
// continues the previous one.
std::string Pieces(const CRecordingDrawContext& c) {
  std::string s;
  for (const CDrawRecord& r : c.records) {
    switch (r.kind) {
      case CDrawRecord::Line: s += 'S'; break;
      // The case of the letter tells the sense: A is clockwise, a is anticlockwise.
      case CDrawRecord::Arc: s += r.clockwise ? 'A' : 'a'; break;
      case CDrawRecord::Arc3D: s += 'V'; break;
      case CDrawRecord::End: s += 'E'; break;
      // Goes on to the next record, so other kinds add neither a letter nor a plus sign.
      default: continue;
    }
    if (r.continues) s += '+';
  }
  return s;
}

// Index and x agree, which makes a drawn piece easy to follow. Five points also mean that index 9
// in the cases below lies past the end.
const std::vector<CVector3f> kPoints{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};

}  // namespace

// An arc takes three words: start, centre and end. A marker of 4 on a word cuts the line before
// that vertex and starts afresh there, so 0, 1, break 2, 3 gives two segments, neither with a
// plus. If the break falls on an arc's end, the arc is dropped and only the segment from 2 to 3
// remains. A centre without an end draws nothing, and an index past the points stops the walk, yet
// the end is still recorded.
TEST(PolylineWalk, PiecesBreaksAndArcs) {
  using GridVal::Make;
  struct Case {
    const char* name;
    std::vector<CGridVal> words;
    std::string drawn;
  };
  const Case cases[] = {
      {"one vertex", {Make(0)}, "E"},
      {"segments", {Make(0), Make(1), Make(2)}, "SS+E"},
      {"clockwise arc", {Make(0), Make(1, 4), Make(2)}, "AE"},
      {"anticlockwise arc then segment", {Make(0), Make(1, 5), Make(2), Make(3)}, "aS+E"},
      {"vertical arc", {Make(0), Make(1, 6), Make(2)}, "VE"},
      {"arc into a break", {Make(0), Make(1, 4), Make(2, 0, 4), Make(3)}, "SE"},
      {"break cuts the polyline", {Make(0), Make(1), Make(2, 0, 4), Make(3)}, "SSE"},
      {"centre in last place", {Make(0), Make(1), Make(2, 4)}, "SE"},
      {"index beyond the points", {Make(0), Make(1), Make(9), Make(2)}, "SE"},
  };
  for (const Case& c : cases) {
    // A new context for each case, since the records add up within one.
    CRecordingDrawContext context;
    DrawPolyline(context, CPolylinePointSource(kPoints), FullPolyline(c.words).View());
    EXPECT_EQ(Pieces(context), c.drawn) << c.name;
  }
}

TEST(PolylineWalk, ParameterSpaceSkipsVerticalArcsAsIfDrawn) {
  using GridVal::Make;
  const std::vector<CVector2d> uvs{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  CRecordingDrawContext context;
  // The last argument selects parameter space. The vertical arc 0, 1, 2 draws nothing there, but
  // the segment from 2 to 3 is still marked as continuing, just as if the arc had come before it.
  DrawPolyline(context, CPolylinePointSource(uvs), FullPolyline({Make(0), Make(1, 7), Make(2), Make(3)}).View(), true);
  EXPECT_EQ(Pieces(context), "S+E");
  // Colours by position: the segment's second vertex is at position 3.
  EXPECT_EQ(context.records[0].colour, 3);

  CRecordingVertexSink sink;
  SpoolPolyline(sink, CPolylinePointSource(kPoints), FullPolyline({Make(0), Make(1), Make(2, 0, 4), Make(3)}).View());
  EXPECT_EQ(sink.vertices.size(), 4u);  // 0, 1, then a fresh start at 2 and 3
}

// Entity classes and curve evaluators are registered before any test asks for an evaluator. The
// evaluator for curves on triangulated surfaces is not among them; the test that needs it
// registers it itself.
class CurveEvaluatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterTessellationEntityClasses();
    RegisterTessCurveEvaluators();
  }
  TestDatabase db;
};

// One stored curve is drawn twice. In space its first point is (0, 0, 5); in the parameter plane
// it is (0.25, 0.5) with z = 0. The values are exact in binary, so the float and double forms
// compare equal.
TEST_F(CurveEvaluatorTest, PCurveDrawsInThreeDimensionsOrInItsParameterPlane) {
  CEntityKey key;
  {
    CEntityHolderW<CTessPCurve> curve(db.get(), key, CTessPCurve::kTypeNumber);
    MsArray store;
    for (const CVector3f& p : {CVector3f{0, 0, 5}, CVector3f{1, 0, 5}}) store.Append(p);
    GridC line(5);
    line.AppendContiguous(0);
    line.AppendContiguous(1);
    curve->Set(store, {{0.25, 0.5}, {0.75, 0.5}}, {0, 1}, line, CEntityKey(), false);
  }
  for (int type : {DrawType::PCurve3D, DrawType::ParameterVertices}) {
    EvaluatorHolder<EvaTessBase> evaluator = tess_testing::DisplayEvaluator(db.get(), key, type, type);
    ASSERT_TRUE(evaluator);
    CRecordingDrawContext context;
    evaluator->DrawGeometry(context, 1.0f);
    ASSERT_FALSE(context.records.empty());
    const CDrawRecord& line = context.records[0];
    if (type == DrawType::PCurve3D) {
      EXPECT_EQ(line.points[0], (CVector3f{0, 0, 5}));
      EXPECT_EQ(line.lineStripMode, 0);
    } else {
      EXPECT_EQ(line.points[0], (CVector3f{0.25f, 0.5f, 0}));
      EXPECT_EQ(line.lineStripMode, 2);
    }
    // The parameter drawing switches the strip mode to 2 while it draws and must put it back to 0,
    // or later drawings in the same context would inherit it.
    EXPECT_EQ(context.lineStripMode, 0);
  }
}

// Draw, unlike DrawGeometry in the other tests, puts the geometry between a pushed and a popped
// name, so a pick can be traced back to the entity. That makes at least three records.
TEST_F(CurveEvaluatorTest, SelectionDrawingPushesTheEntityKey) {
  CEntityKey key;
  {
    CEntityHolderW<CTessSimpleCurve> curve(db.get(), key, CTessSimpleCurve::kTypeNumber);
    curve->points.Append({0, 0, 0});
    curve->points.Append({1, 1, 1});
    GridC line(2);
    line.AppendContiguous(0);
    line.AppendContiguous(1);
    curve->polylines.push_back(line);
  }
  EvaluatorHolder<EvaTessBase> evaluator = tess_testing::DisplayEvaluator(db.get(), key, DrawType::Flat, DrawType::Flat);
  CRecordingDrawContext context;
  evaluator->Draw(context, 1.0f, false);
  ASSERT_GE(context.records.size(), 3u);
  EXPECT_EQ(context.records.front().kind, CDrawRecord::PushName);
  EXPECT_EQ(context.records.front().name, key.Value());
  EXPECT_EQ(context.records.back().kind, CDrawRecord::PopName);
  EXPECT_EQ(evaluator->GetDrawType(1.0f), DrawType::Flat);
  // The return value tells whether anything changed: setting the same pair again gives false.
  EXPECT_FALSE(evaluator->SetDrawTypes(DrawType::Flat, DrawType::Flat));
  EXPECT_TRUE(evaluator->SetDrawTypes(DrawType::Flat, DrawType::Wireframe));
  // Just below and just above 1.0 the second draw type applies.
  EXPECT_EQ(evaluator->GetDrawType(0.999f), DrawType::Wireframe);
  EXPECT_EQ(evaluator->GetDrawType(1.001f), DrawType::Wireframe);
  // Too deep a chain of evaluators is bad input.
  EXPECT_THROW(EvaTessSimpleCurve(db.get(), key, DrawType::Flat, DrawType::Flat, 101), CExceptionSourceLocation);
}

// The curve entity stores only the key of its surface, so the points and the trim curve must be
// fetched from there. The colour is the position of a segment's second vertex, hence 1 for the
// first segment and 2 for the second.
TEST_F(CurveEvaluatorTest, TrimCurveOfAFullSurfaceIsColouredByPosition) {
  RegisterTriangulatedSurfacePCurveEvaluator();
  CEntityKey surface;
  {
    CEntityHolderW<CFullTriangulatedSurface> s(db.get(), surface, TriangulatedSurfaceType::Full);
    s->points = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}};
    GridC curve(5);
    for (int i = 0; i < 3; ++i) curve.AppendContiguous(static_cast<CGridVal>(i));
    s->trimCurveSets = {{curve}};
  }
  CEntityKey key;
  {
    CEntityHolderW<CTriangulatedSurfacePCurve> p(db.get(), key, TriangulatedSurfaceType::PCurve);
    p->surfaceKey = surface;
  }
  EvaluatorHolder<EvaTessBase> in3d = tess_testing::DisplayEvaluator(db.get(), key, DrawType::PCurve3D, DrawType::PCurve3D);
  CRecordingDrawContext context;
  in3d->DrawGeometry(context, 1.0f);
  ASSERT_EQ(context.Count(CDrawRecord::Line), 2u);
  EXPECT_EQ(context.records[0].colour, 1);
  EXPECT_EQ(context.records[1].colour, 2);
  // Without parameter points the parameter plane shows nothing.
  EvaluatorHolder<EvaTessBase> flat = tess_testing::DisplayEvaluator(db.get(), key, DrawType::ParameterEdges, DrawType::ParameterEdges);
  CRecordingDrawContext none;
  flat->DrawGeometry(none, 1.0f);
  // Not even an end record may appear.
  EXPECT_TRUE(none.records.empty());

  CEntityKey orphan;
  {
    // The holder creates the entity, and its surfaceKey is left unset. The failure is expected
    // while the evaluator is being made, before any drawing.
    CEntityHolderW<CTriangulatedSurfacePCurve> p(db.get(), orphan, TriangulatedSurfaceType::PCurve);
  }
  EXPECT_THROW(tess_testing::DisplayEvaluator(db.get(), orphan, 4, 4), CExceptionSourceLocation);
}
