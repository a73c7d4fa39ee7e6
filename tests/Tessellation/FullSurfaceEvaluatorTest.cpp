// The parameter-space views of triangulated surfaces: strip outlines and faces in the (u, v) plane, the span
// grid of a parameter rectangle, and the full and untrimmed surface evaluators built on them.

#include <gtest/gtest.h>

#include <cmath>

#include "Database/DatabaseTestSupport.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/EvaFullTriangulatedSurface.h"
#include "Tessellation/Drawing/RecordingDrawContext.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Tessellation/TessEvaluatorTestSupport.h"

using testing_support::TestDatabase;

namespace {

// Parameter point i is (i, 10 i): segment ends tell the vertex indexes back.
ParameterPoints Numbered(int n) {
  // The points all lie on one line, so faces built from them have no area. The tests that use them
  // compare only indexes, counts and heights.
  ParameterPoints uv;
  for (int i = 0; i < n; ++i) uv.push_back({double(i), 10.0 * i});
  return uv;
}

// One drawn edge as a pair of vertex indexes. continues is true when the edge starts where the
// previous one ended, so a closed outline is one false segment followed by true ones.
struct Segment {
  int from, to;
  bool continues;
  bool operator==(const Segment&) const = default;
};

// Reads the indexes back from the x coordinate alone, so it works only on drawings made from
// Numbered points. End records are dropped here and have to be counted separately.
std::vector<Segment> Segments(const CRecordingDrawContext& c) {
  std::vector<Segment> out;
  for (const CDrawRecord& r : c.records)
    if (r.kind == CDrawRecord::Line)
      out.push_back({static_cast<int>(r.points[0].x), static_cast<int>(r.points[1].x), r.continues});
  return out;
}

// Fills in nothing but the words; the other members of the strip keep their defaults.
CTessStrip Words(std::initializer_list<std::uint32_t> words) {
  CTessStrip s;
  s.words = words;
  return s;
}

TEST(ParameterEdges, PrimitivesAreOutlined) {
  using W = std::initializer_list<std::uint32_t>;
  // The second argument of StripWord::Make starts a primitive: 1 for independent triangles, 2 for
  // a strip, 3 for a fan. Words without it continue the current primitive. A strip outline runs up
  // the even vertices and back down the odd ones, so five vertices give 1-0-2-4-3-1. Inner edges
  // follow the outline as separate segments; for a fan they begin with 0-1, which the outline has
  // already drawn.
  struct Case {
    const char* what;
    W words;
    bool interior;
    std::vector<Segment> expected;
  } cases[] = {
      {"fan", W{StripWord::Make(0, 3), 1, 2, 3}, false, {{3, 0, false}, {0, 1, true}, {1, 2, true}, {2, 3, true}}},
      {"fan with inner edges",
       W{StripWord::Make(0, 3), 1, 2, 3},
       true,
       {{3, 0, false}, {0, 1, true}, {1, 2, true}, {2, 3, true}, {0, 1, false}, {0, 2, false}}},
      {"strip of four", W{StripWord::Make(0, 2), 1, 2, 3}, false, {{1, 0, false}, {0, 2, true}, {2, 3, true}, {3, 1, true}}},
      {"strip of five", W{StripWord::Make(0, 2), 1, 2, 3, 4}, false,
       {{1, 0, false}, {0, 2, true}, {2, 4, true}, {4, 3, true}, {3, 1, true}}},
      {"strip with inner edges", W{StripWord::Make(0, 2), 1, 2, 3}, true,
       {{1, 0, false}, {0, 2, true}, {2, 3, true}, {3, 1, true}, {1, 2, false}}},
      {"triangles, the incomplete triple left out", W{StripWord::Make(0, 1), 1, 2, 3, 4, 5, 6},
       false,
       {{0, 1, false}, {1, 2, true}, {2, 0, true}, {3, 4, false}, {4, 5, true}, {5, 3, true}}},
      {"words before the first kind", W{0, 1, 2}, true, {}},
  };
  // Eight points cover the highest index in the table, 6, so none of the cases is refused for
  // being out of range.
  const ParameterPoints uv = Numbered(8);
  for (const Case& c : cases) {
    CRecordingDrawContext context;
    DrawParameterEdges(context, uv, Words(c.words), c.interior, 6);
    EXPECT_EQ(Segments(context), c.expected) << c.what;
    // One End is expected even for the case that draws no line at all.
    EXPECT_EQ(context.Count(CDrawRecord::End), 1u) << c.what;
    // The sink receives the same outline as edges.
    CRecordingVertexSink sink;
    SendParameterEdges(sink, uv, Words(c.words), c.interior);
    std::size_t vertices = 0;
    // A continuing segment reuses the last vertex sent and adds one; any other segment sends both
    // ends. The plain fan gives 2 + 1 + 1 + 1 = 5 vertices, and its two inner edges raise that to
    // 9.
    for (const Segment& s : c.expected) vertices += s.continues ? 1 : 2;
    EXPECT_EQ(sink.vertices.size(), vertices) << c.what;
  }
}

TEST(ParameterFaces, KindFilterDrawsOnlyItsKindAtZeroHeight) {
  const ParameterPoints uv = Numbered(8);
  // One independent triangle (0, 1, 2) followed by a fan over 3, 4, 5, 6, which makes two
  // triangles.
  const CTessStrip strip = Words({StripWord::Make(0, 1), 1, 2, StripWord::Make(3, 3), 4, 5, 6});
  // Filter 0 lets every kind through, giving 1 + 2 = 3 triangles. Kind 2 does not occur in the
  // strip and gives none, yet the two End records are still expected.
  for (auto [filter, triangles] : {std::pair{0, 3u}, {1, 1u}, {3, 2u}, {2, 0u}}) {
    CRecordingDrawContext context;
    DrawParameterFaces(context, uv, strip, filter, 2);
    EXPECT_EQ(context.Count(CDrawRecord::Triangle), triangles) << filter;
    for (const CDrawRecord& r : context.records) {
      if (r.kind == CDrawRecord::Triangle) {
        EXPECT_EQ(r.points[0].z, 0.0f);
      }
    }
    EXPECT_EQ(context.Count(CDrawRecord::End), 2u);  // before the fan, and at the end
  }
}

// A strip that indexes parameter points the surface does not have draws nothing instead of reading past them.
TEST(ParameterFaces, StripPastTheParameterPointsDrawsNothing) {
  // Indexes 0 and 1 exist among the three points and only 9 does not, so one bad word must
  // suppress the whole strip.
  const CTessStrip strip = Words({StripWord::Make(0, 1), 1, 9});
  CRecordingDrawContext context;
  DrawParameterFaces(context, Numbered(3), strip, 0, 1);
  DrawParameterEdges(context, Numbered(3), strip, true, 1);
  // Not even an End may be recorded, unlike a strip without any primitive start, which still
  // leaves one.
  EXPECT_TRUE(context.records.empty());
}

// The breaks are the two ends of the range and the whole numbers strictly between them. An end
// that is itself whole appears once: 1 to 2.5 gives 1, 2, 2.5. Ranges that are empty, of zero
// length or not a number give no breaks.
TEST(SpanGrid, BreakValues) {
  struct Case {
    CInterval range;
    std::vector<double> breaks;
  } cases[] = {
      {{0.5, 3.0}, {0.5, 1, 2, 3}},
      {{1.0, 1.0}, {}},
      {{1.0, 2.5}, {1, 2, 2.5}},
      {{-0.5, 0.25}, {-0.5, 0, 0.25}},
      {{kEmptyRangeLo, kEmptyRangeHi}, {}},
      {{0.0, 1e20}, {0.0, 1e20}},  // too many spans to show: only the ends
      {{std::nan(""), 1.0}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SpanBreakValues(c.range), c.breaks) << c.range.lo << " " << c.range.hi;
}

TEST(SpanGrid, LinesAcrossTheRectangleInColourFour) {
  CRecordingDrawContext context;
  // The u range breaks at 0.5, 1, 2 and 3 and the v range at 0 and 1, so 4 + 2 = 6 lines are
  // drawn.
  DrawParameterSpanGrid(context, {0.5, 3.0}, {0, 1});
  ASSERT_EQ(context.Count(CDrawRecord::Line), 6u);
  EXPECT_EQ(context.records[0].points[0], (CVector3f{0.5f, 0, 0}));
  EXPECT_EQ(context.records[0].points[1], (CVector3f{0.5f, 1, 0}));
  // The four lines of constant u come first, so record 4 is the first line of constant v and ends
  // at the upper end of the u range.
  EXPECT_EQ(context.records[4].points[1], (CVector3f{3, 0, 0}));
  for (const CDrawRecord& r : context.records) {
    if (r.kind == CDrawRecord::Line) {
      EXPECT_EQ(r.colour, 4);
      EXPECT_FALSE(r.continues);
    }
  }
  EXPECT_EQ(context.records.back().kind, CDrawRecord::End);
}

// Stores one full surface and one untrimmed surface that refers to it by key. The evaluators under
// test are built on these two entities, and a test that needs other strips edits the stored
// surface first.
class FullSurfaceEvaluatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterTessellationEntityClasses();
    RegisterTriangulatedSurfaceEvaluators();
    CEntityHolderW<CFullTriangulatedSurface> s(db.get(), full, TriangulatedSurfaceType::Full);
    // A unit square in two triangles, trimmed to the first one; the second is classed region 2.
    s->points = {{0, 0, 5}, {1, 0, 5}, {1, 1, 6}, {0, 1, 6}};
    // The parameter points repeat x and y of the model points, so only z tells the two spaces
    // apart: 0 in a parameter view, 5 or 6 in the model.
    s->parameterPoints = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    s->strips = {Words({StripWord::Make(0, 1), 1, 2})};
    s->regionTwoStrips = {Words({StripWord::Make(0, 1), 2, 3})};
    // The same square as a single fan, so the untrimmed view covers both triangles while the full
    // surface keeps only the first.
    s->untrimmedStrips = {Words({StripWord::Make(0, 3), 1, 2, 3})};
    s->uRange = {0, 1};
    s->vRange = {0, 1};
    // Called once the points and all the strips are in place, so that the boxes are computed from
    // the final data.
    s->RecomputeBoxes();
    CEntityHolderW<CUntrimmedTriangulatedSurface> u(db.get(), untrimmed, TriangulatedSurfaceType::Untrimmed);
    // The untrimmed entity gets no geometry of its own here; its evaluator reaches the strips
    // through this key.
    u->surfaceKey = full;
  }

  // Lists the colours in drawing order with runs of one colour merged, so each entry stands for a
  // pass. Neighbouring passes in the same colour cannot be told apart. Both draw types are set
  // alike, so it does not matter which of them the evaluator picks.
  std::vector<int> Colours(EvaTessBase& eva, int drawType) {
    eva.SetDrawTypes(drawType, drawType);
    CRecordingDrawContext context;
    eva.DrawGeometry(context, 1.0f);
    std::vector<int> colours;
    for (const CDrawRecord& r : context.records)
      if (r.kind != CDrawRecord::End && (colours.empty() || colours.back() != r.colour)) colours.push_back(r.colour);
    return colours;
  }

  TestDatabase db;
  CEntityKey full, untrimmed;
};

TEST_F(FullSurfaceEvaluatorTest, FactoriesMakeTheFullAndUntrimmedEvaluators) {
  auto a = tess_testing::DisplayEvaluator(db.get(), full, 11, 11);
  auto b = tess_testing::MachiningEvaluator(db.get(), untrimmed, CQuaternion());
  EXPECT_NE(dynamic_cast<EvaFullTriangulatedSurface*>(a.get()), nullptr);
  EXPECT_NE(dynamic_cast<EvaUntrimmedTriangulatedSurface*>(b.get()), nullptr);
}

TEST_F(FullSurfaceEvaluatorTest, FilledViewsDrawTheirPassesInOrder) {
  EvaFullTriangulatedSurface eva(db.get(), full, DrawType::Flat, DrawType::Flat, 0);
  // Kind 1 faces, outlines, region 2 faces, outlines.
  EXPECT_EQ(Colours(eva, DrawType::ParameterFilled), (std::vector<int>{1, 6, 7, 6}));
  // The cell view draws no faces, which leaves the outline colour alone.
  EXPECT_EQ(Colours(eva, DrawType::ParameterCells), (std::vector<int>{6}));
  EvaUntrimmedTriangulatedSurface view(db.get(), untrimmed, DrawType::Flat, DrawType::Flat, 0);
  // Fan faces, outlines, span grid.
  EXPECT_EQ(Colours(view, DrawType::ParameterFilled), (std::vector<int>{3, 6, 4}));
}

TEST_F(FullSurfaceEvaluatorTest, EdgeViewsOfFullAndUntrimmedMatchForTheSameStrips) {
  {
    // The inner block ends this write access before the evaluators below open the surface.
    CTypedDtbObjectPtrW<CFullTriangulatedSurface> s(db.get(), full, true);
    // Both views now outline the same single triangle; with the fan from SetUp the untrimmed one
    // would have more edges.
    s->untrimmedStrips = s->strips;
  }
  EvaFullTriangulatedSurface eva(db.get(), full, DrawType::Flat, DrawType::Flat, 0);
  EvaUntrimmedTriangulatedSurface view(db.get(), untrimmed, DrawType::Flat, DrawType::Flat, 0);
  for (int type : {DrawType::ParameterEdges, DrawType::ParameterCells}) {
    eva.SetDrawTypes(type, type);
    view.SetDrawTypes(type, type);
    CRecordingDrawContext a, b;
    eva.DrawGeometry(a, 1.0f);
    view.DrawGeometry(b, 1.0f);
    ASSERT_EQ(a.records.size(), b.records.size());
    // Two empty drawings would also compare equal, so something must have been drawn.
    EXPECT_FALSE(a.records.empty());
    // Only the points are compared; the two views remain free to differ in colour.
    for (std::size_t i = 0; i < a.records.size(); ++i) EXPECT_EQ(a.records[i].points, b.records[i].points);
  }
}

TEST_F(FullSurfaceEvaluatorTest, SpoolingFollowsTheDrawType) {
  EvaFullTriangulatedSurface eva(db.get(), full, DrawType::ParameterVertices, DrawType::ParameterVertices, 0);
  CRecordingVertexSink flat;
  eva.SpoolVertices(flat);
  ASSERT_EQ(flat.vertices.size(), 4u);  // the closed outline of the kept triangle
  // Point 0 at height 0 instead of 5 shows that the vertices come from the parameter plane.
  EXPECT_EQ(flat.vertices[0], (CVector3f{0, 0, 0}));
  eva.SetDrawTypes(DrawType::Flat, DrawType::Flat);
  CRecordingVertexSink model;
  // The same evaluator now sends the triangle's three model vertices: the draw type is looked at
  // when spooling, not fixed at construction.
  eva.SpoolVertices(model);
  ASSERT_EQ(model.vertices.size(), 3u);
  EXPECT_EQ(model.vertices[0].z, 5.0f);

  EvaUntrimmedTriangulatedSurface view(db.get(), untrimmed, DrawType::Smooth, DrawType::Smooth, 0);
  // Smooth was requested, but the untrimmed view reports flat.
  EXPECT_EQ(view.GetDrawType(1.0f), DrawType::Flat);
  CRecordingVertexSink viewModel;
  view.SpoolVertices(viewModel);
  EXPECT_EQ(viewModel.vertices.size(), 4u);  // the fan's four vertices
  CRecordingDrawContext shaded;
  view.DrawShaded(shaded, 1.0f);
  // A fan of four vertices gives 4 - 2 = 2 triangles.
  EXPECT_EQ(shaded.Count(CDrawRecord::Triangle), 2u);
}

// A surface key that was never set and a key to an entity of another class must both make the
// constructor throw, each with its own message. The two message names differ by a single word and
// are not interchangeable.
TEST_F(FullSurfaceEvaluatorTest, UntrimmedViewNeedsAFullSurface) {
  CEntityKey noKey, wrongClass, plain;
  {
    CEntityHolderW<CTriangulatedSurface> p(db.get(), plain, TriangulatedSurfaceType::Plain);
  }
  {
    CEntityHolderW<CUntrimmedTriangulatedSurface> u(db.get(), noKey, TriangulatedSurfaceType::Untrimmed);
  }
  {
    CEntityHolderW<CUntrimmedTriangulatedSurface> u(db.get(), wrongClass, TriangulatedSurfaceType::Untrimmed);
    u->surfaceKey = plain;
  }
  for (auto [key, id] : {std::pair{noKey, MessageId::RecordNotOfExpectedType}, {wrongClass, MessageId::RecordNotOfTheExpectedType}}) {
    try {
      EvaUntrimmedTriangulatedSurface view(db.get(), key, DrawType::Flat, DrawType::Flat, 0);
      // Reached only if the constructor returns; without it a missing exception would let the test
      // pass.
      ADD_FAILURE() << "built without a full surface";
    } catch (const CExceptionSourceLocation& e) {
      EXPECT_EQ(e.MessageId(), ToInt(id));
    }
  }
}

}  // namespace
