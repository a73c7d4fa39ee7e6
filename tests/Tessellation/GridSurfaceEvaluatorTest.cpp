// Evaluators of grid surface tessellations: the vertices and boxes prepared for machining, the cell vertex
// visit and the cell triangles, smooth and flat shading, trimming by parameter-space loops, and the
// parameter-space views.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Database/DatabaseTestSupport.h"
#include "Runtime/KernelSettings.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/EvaTessGridSurface.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/Drawing/RecordingDrawContext.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Tessellation/GridSurfaceFixtures.h"
#include "tests/Tessellation/TessEvaluatorTestSupport.h"

using namespace tess_testing;
using testing_support::TestDatabase;

namespace {

// Turns sampled grids into stored entities and makes evaluators for them. Each test gets a new
// fixture, hence its own database and its own copy of the bump surface.
class GridSurfaceEvaluatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterTessellationEntityClasses();
    RegisterTriangulatedSurfaceEvaluators();
  }

  // Stores the grid as one patch over the unit parameter square and returns its key. The sampled
  // normals are left out unless asked for, because their presence changes how the surface is
  // shaded.
  CEntityKey Untrimmed(const CSampledGrid& g, bool withNormals = false) {
    CEntityKey key;
    CEntityHolderW<CTessUntrimmedSurface> s(db.get(), key, TessGridSurfaceType::Untrimmed);
    s->AssignGrid(g.points, g.uv, {g.patch}, {0, 1}, {0, 1}, CEntityKey(), false);
    if (withNormals) {
      s->normals = g.normals;
      // Set together with the normals, so the entity never claims normals it was not given.
      s->normalsValid = true;
    }
    return key;
  }

  // The patch and the strip index the same vertex list, so a strip made from this grid's own
  // points can be stored without renumbering.
  CEntityKey Trimmed(const CSampledGrid& g, const CTessStrip& strip) {
    CEntityKey key;
    CEntityHolderW<CTessTrimmedSurface> s(db.get(), key, TessGridSurfaceType::Trimmed);
    s->Assign(g.points, g.uv, {g.patch}, {strip}, CEntityKey());
    return key;
  }

  template <class Evaluator>
  std::unique_ptr<Evaluator> Display(CEntityKey key, int drawType) {
    return std::make_unique<Evaluator>(db.get(), key, drawType, drawType, 0);
  }

  // Adds up lit and unlit triangles, so a count holds whichever way the surface was shaded.
  static std::size_t Triangles(const CRecordingDrawContext& c) {
    return c.Count(CDrawRecord::Triangle) + c.Count(CDrawRecord::TriangleWithNormals);
  }

  CNurbsSurface bump = BumpSurface();
  TestDatabase db;
};

TEST_F(GridSurfaceEvaluatorTest, SpooledVerticesLieOnTheSampledSurfaceEachOnce) {
  const CSampledGrid g = SampleGrid(bump, 7, 5);
  EvaTessUntrimmedSurface eva(db.get(), Untrimmed(g), CQuaternion(), 0);
  CRecordingVertexSink sink;
  eva.SpoolVertices(sink);
  // The count rules out repeats and the set below rules out duplicates hiding a missing node. An
  // inner node belongs to four cells but may be sent only once: 7 x 5 = 35.
  ASSERT_EQ(sink.vertices.size(), 35u);
  std::set<std::tuple<float, float, float>> seen;
  for (const CVector3f& p : sink.vertices) seen.insert({p.x, p.y, p.z});
  EXPECT_EQ(seen.size(), 35u);
  // The surface's middle rises: the spooled grid reproduces the surface there.
  const CVector3f middle = ToVector3f(bump.Evaluate(0.5, 0.5));
  // Both node counts are odd, so parameter 0.5 is itself a node (3/6 in u, 2/4 in v) and can be
  // looked up exactly.
  EXPECT_TRUE(seen.count({middle.x, middle.y, middle.z}));
  EXPECT_GT(middle.z, 1.0f);
}

TEST_F(GridSurfaceEvaluatorTest, IdentityPrepareSharesTheVertexStore) {
  const CSampledGrid g = SampleGrid(bump, 4, 4);
  const CEntityKey key = Untrimmed(g);
  EvaTessUntrimmedSurface eva(db.get(), key, CQuaternion(), 0);
  eva.Prepare();
  CTypedDtbObjectPtrR<CTessUntrimmedSurface> s(db.get(), key, true);
  // Compares addresses, not values: without a rotation the evaluator reads the entity's own
  // vertices and makes no copy.
  EXPECT_EQ(eva.Vertices(), s->vertices.data());
  EXPECT_TRUE(eva.RotatedVertices().empty());
  // The stored boxes are taken over as well, since they already fit unrotated vertices.
  EXPECT_EQ(eva.AreaBox(), s->box);
  EXPECT_EQ(eva.PatchBoxes()[0], s->patches[0].box);
}

TEST_F(GridSurfaceEvaluatorTest, RotatedPrepareBoxesTheRotatedCellVertices) {
  CSampledGrid g = SampleGrid(bump, 4, 4);
  // Leave the last column of cells out: its far vertices no longer count for the box.
  for (int k = 0; k + 1 < 4; ++k) g.patch.words[static_cast<std::size_t>(2 + k * 4)] = GridWord::Make(2 + k * 4, 0);
  const CQuaternion turn(CRotationAngles(0.4, 0.3, 0.2));
  EvaTessUntrimmedSurface eva(db.get(), Untrimmed(g), turn, 0);
  eva.Prepare();
  // Built from the rotated vertices themselves; turning the corners of the stored box would in
  // general give a larger one. Columns 0 to 2 are the nodes that still belong to a cell, 12 of the
  // 16.
  CBox3f expected;
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 3; ++j) expected.AddPoint(turn.Rotate(g.points[static_cast<std::size_t>(j + 4 * k)]));
  EXPECT_EQ(eva.PatchBoxes()[0], expected);
  EXPECT_EQ(eva.AreaBox(), expected);
  // All 16 vertices are rotated even though 4 of them no longer count for the box.
  ASSERT_EQ(eva.VertexCount(), 16u);
  EXPECT_EQ(eva.Vertices(), eva.RotatedVertices().data());
  // Vertex 15 is the far corner, which belongs to no remaining cell, yet its index must still lead
  // to a rotated point.
  EXPECT_EQ(eva.Vertices()[15], turn.Rotate(g.points[15]));
}

TEST_F(GridSurfaceEvaluatorTest, SingleCellVisitsUpperRightUpperLeftLowerRightLowerLeft) {
  CTessGridPatch patch;
  patch.nu = patch.nv = 2;
  // A word made without flags marks its cell as present. Only word 0 has a cell here, because the
  // last column and the last row of nodes start none.
  patch.words = {GridWord::Make(0), GridWord::Make(1), GridWord::Make(2), GridWord::Make(3)};
  std::vector<int> order;
  ForEachCellVertex(patch, [&](int i) { order.push_back(i); });
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 0}));
}

// Cells joined only across a corner, or over a missing cell, share vertices that must still come once.
TEST_F(GridSurfaceEvaluatorTest, CellVisitGivesSharedCornersOnceWhateverCellsAreMissing) {
  // Each x is a present cell. In the first layout two cells touch at the middle node only, so 4 +
  // 4 - 1 = 7 vertices are due; in the last one the ring around the hole still uses all 16 nodes.
  const char* const layouts[] = {"x.\n.x", ".x\nx.", "xx\nx.", ".x\nxx", "x.\nxx", "xxx\nx.x\nxxx"};
  for (const char* layout : layouts) {
    std::vector<std::string> rows;
    for (const char* p = layout; *p;) {
      const char* e = p;
      while (*e && *e != '\n') ++e;
      rows.emplace_back(p, e);
      // Steps over the newline but stays on the terminating zero, which ends the loop.
      p = *e ? e + 1 : e;
    }
    CTessGridPatch patch;
    // A row of n cells needs n + 1 nodes; the same holds for the rows below.
    patch.nu = static_cast<int>(rows[0].size()) + 1;
    patch.nv = static_cast<int>(rows.size()) + 1;
    for (int k = 0; k < patch.nv; ++k)
      for (int j = 0; j < patch.nu; ++j) {
        // Row 0 of the layout is the top row of cells.
        const bool present = j < patch.nu - 1 && k < patch.nv - 1 && rows[rows.size() - 1 - k][j] == 'x';
        patch.words.push_back(GridWord::Make(j + k * patch.nu, present ? GridWord::kPresent : 0));
      }
    // The expected corners are collected cell by cell in a set, independently of the visiting
    // order under test.
    std::set<int> corners;
    for (int a = 0; a + 1 < patch.nu; ++a)
      for (int b = 0; b + 1 < patch.nv; ++b)
        if (patch.HasCell(a, b))
          for (int i : {a + b * patch.nu, a + 1 + b * patch.nu, a + (b + 1) * patch.nu, a + 1 + (b + 1) * patch.nu})
            corners.insert(i);
    std::vector<int> visits;
    ForEachCellVertex(patch, [&](int i) { visits.push_back(i); });
    // The size catches a vertex visited twice, which the set comparison below would hide; that
    // comparison catches wrong or missing ones.
    EXPECT_EQ(visits.size(), corners.size()) << layout;
    EXPECT_EQ(std::set<int>(visits.begin(), visits.end()), corners) << layout;
  }
}

// The diagonal of a cell follows the patch's long direction.
TEST_F(GridSurfaceEvaluatorTest, CellTrianglesFollowThePatchShape) {
  // firstCell holds the two triangles of cell (0, 0) as vertex indexes. With three columns and two
  // rows the strip runs 0, 3, 1, 4 and the cell is split along 1-3; with two columns and three
  // rows it runs 1, 0, 3, 2 and the split is 0-3. The second triangle has its first two vertices
  // swapped, so both keep the same winding.
  struct Case {
    int nu, nv;
    std::vector<int> firstCell;
  } cases[] = {
      {3, 2, {0, 3, 1, 1, 3, 4}},  // fewer rows than columns: drawn row by row
      {2, 3, {1, 0, 3, 3, 0, 2}},  // drawn column by column
  };
  for (const Case& c : cases) {
    const CSampledGrid g = SampleGrid(bump, c.nu, c.nv);
    auto eva = Display<EvaTessUntrimmedSurface>(Untrimmed(g), DrawType::Flat);
    CRecordingDrawContext context;
    eva->DrawShaded(context, 1.0f);
    // Both shapes have two cells, so four triangles; the first two records belong to the first
    // cell.
    ASSERT_EQ(Triangles(context), 4u) << c.nu << "x" << c.nv;
    const auto& t0 = context.records[0];
    const auto& t1 = context.records[1];
    const std::vector<CVector3f> expected = {g.points[c.firstCell[0]], g.points[c.firstCell[1]], g.points[c.firstCell[2]],
                                             g.points[c.firstCell[3]], g.points[c.firstCell[4]], g.points[c.firstCell[5]]};
    EXPECT_EQ(t0.points, std::vector<CVector3f>(expected.begin(), expected.begin() + 3));
    EXPECT_EQ(t1.points, std::vector<CVector3f>(expected.begin() + 3, expected.end()));
    EXPECT_EQ(t0.primitive, GLPrimitive::TriangleStrip);
  }
}

TEST_F(GridSurfaceEvaluatorTest, PatchCountsOfTrianglesAndVisits) {
  // 5 x 4 nodes make 4 x 3 = 12 cells and so 24 triangles. Turning the grid to 4 x 5 keeps the
  // counts, with three columns drawn in place of three rows. A single row or column of nodes has
  // no cell and must give nothing.
  struct Case {
    int nu, nv;
    std::size_t triangles, visits, ends;  // one end per row (or column) drawn
  } cases[] = {{5, 4, 24, 20, 3}, {4, 5, 24, 20, 3}, {1, 6, 0, 0, 0}, {6, 1, 0, 0, 0}};
  for (const Case& c : cases) {
    const CSampledGrid g = SampleGrid(bump, c.nu, c.nv);
    const CEntityKey key = Untrimmed(g);
    auto eva = Display<EvaTessUntrimmedSurface>(key, DrawType::Flat);
    CRecordingDrawContext context;
    eva->DrawShaded(context, 1.0f);
    CRecordingVertexSink sink;
    eva->SpoolVertices(sink);
    EXPECT_EQ(Triangles(context), c.triangles) << c.nu << "x" << c.nv;
    EXPECT_EQ(context.Count(CDrawRecord::End), c.ends) << c.nu << "x" << c.nv;
    EXPECT_EQ(sink.vertices.size(), c.visits) << c.nu << "x" << c.nv;
    CTypedDtbObjectPtrR<CTessUntrimmedSurface> s(db.get(), key, true);
    // The box covers cell vertices only, so a grid without cells has an empty box although it has
    // six points.
    EXPECT_EQ(s->box.IsEmpty(), c.visits == 0);
  }
}

TEST_F(GridSurfaceEvaluatorTest, SmoothShadingNeedsNormals) {
  const CSampledGrid g = SampleGrid(bump, 3, 3);
  // Four cells give 8 triangles, expected either all with normals or all without. Smooth shading
  // falls back to flat when the surface has no normals. With the setting on, a flat surface that
  // has normals is drawn with them too, while its draw type stays flat.
  struct Case {
    bool normals;
    int drawType;
    bool setting;
    int expectedType;
    std::size_t withNormals, flat;
    bool drawNormals;
  } cases[] = {
      {false, DrawType::Smooth, false, DrawType::Flat, 0, 8, false},
      {true, DrawType::Smooth, false, DrawType::Smooth, 8, 0, false},
      {true, DrawType::Flat, false, DrawType::Flat, 0, 8, false},
      {true, DrawType::Flat, true, DrawType::Flat, 8, 0, true},
  };
  for (const Case& c : cases) {
    KernelSettings settings(std::make_shared<CMapSettingsBackend>());
    ASSERT_TRUE(
        settings.WriteInt(SettingsRoot::Host, u"6.0\\Options\\Graphics", u"DrawSurfaceNormals", c.setting ? 1 : 0));
    // The drawing code now refers to an object that lives for one pass of this loop, so it has to
    // be detached again before the pass ends.
    SetDrawingSettings(&settings);
    auto eva = Display<EvaTessUntrimmedSurface>(Untrimmed(g, c.normals), c.drawType);
    EXPECT_EQ(eva->GetDrawType(1.0f), c.expectedType);
    CRecordingDrawContext context;
    // The context is given the type the evaluator settled on, not the one requested, so a fallback
    // to flat also reaches the shading.
    context.SetShadeModel(eva->GetDrawType(1.0f));
    eva->DrawGeometry(context, 1.0f);
    EXPECT_EQ(context.Count(CDrawRecord::TriangleWithNormals), c.withNormals);
    EXPECT_EQ(context.Count(CDrawRecord::Triangle), c.flat);
    if (c.withNormals) {
      EXPECT_EQ(context.records[0].smooth, c.drawType == DrawType::Smooth);
      EXPECT_EQ(context.records[0].drawNormals, c.drawNormals);
      // With as many rows as columns the patch is drawn column by column, and such a strip starts
      // at vertex 1.
      EXPECT_EQ(context.records[0].normals[0], g.normals[1]);  // the first cell's lower-right corner
    }
    // Must come before the local settings object is destroyed; otherwise later drawing would read
    // through a dangling pointer.
    SetDrawingSettings(nullptr);
  }
  // The process's settings keep the default: surfaces without a smooth shade model are drawn flat.
  EXPECT_FALSE(DrawSurfaceNormalsSetting());
}

// Lit strips keep runs of independent triangles in one primitive; flat ones end it at every primitive start.
TEST_F(GridSurfaceEvaluatorTest, StripPrimitivesEndByShading) {
  const CSampledGrid g = SampleGrid(bump, 3, 3);
  const CTessStrip strip = [] {
    CTessStrip s;
    // Two primitives of one independent triangle each, then a fan over 4, 5, 8, 7 with two
    // triangles: four in all. Smooth shading ends once before the fan and once at the end; flat
    // shading also ends between the two single triangles.
    s.words = {StripWord::Make(0, 1), 1, 3, StripWord::Make(1, 1), 4, 3, StripWord::Make(4, 3), 5, 8, 7};
    return s;
  }();
  CEntityKey key;
  {
    CEntityHolderW<CTessTrimmedSurface> s(db.get(), key, TessGridSurfaceType::Trimmed);
    s->Assign(g.points, g.uv, {}, {strip}, CEntityKey());  // strips only
    s->normals = g.normals;
    s->normalsValid = true;
  }
  for (auto [drawType, ends] : {std::pair{DrawType::Smooth, 2u}, {DrawType::Flat, 3u}}) {
    auto eva = Display<EvaTessTrimmedSurface>(key, drawType);
    CRecordingDrawContext context;
    context.SetShadeModel(drawType);
    eva->DrawShaded(context, 1.0f);
    EXPECT_EQ(Triangles(context), 4u) << drawType;
    EXPECT_EQ(context.Count(CDrawRecord::End), ends) << drawType;
  }
}

TEST_F(GridSurfaceEvaluatorTest, TrimmingByALoopKeepsInsideCellsAndDrawsCutCellsAsStrips) {
  CSampledGrid g = SampleGrid(bump, 9, 9);
  const std::vector<CVector2d> loop = MiddleSquare(0.3);
  // Changes the presence flags in g as well as returning the strip, so it has to run before g is
  // stored.
  const CTessStrip strip = TrimByLoop(g, loop);
  int present = 0;
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < 8; ++b) present += g.patch.HasCell(a, b);
  // The loop spans 0.2 to 0.8 and the nodes are 0.125 apart, so five nodes per direction lie
  // inside and bound 4 x 4 cells. Cut cells carry another mark and do not count as present.
  ASSERT_EQ(present, 16);  // nodes 0.25 .. 0.75 in both directions
  // Valid because the strip holds independent triangles only, three words each.
  const std::size_t cutTriangles = strip.words.size() / 3;
  // The cells touched by the loop fill a 6 x 6 block, of which 4 x 4 are kept whole: 36 - 16 = 20
  // cut cells.
  EXPECT_EQ(cutTriangles, 2u * 20u);  // the ring of cells the loop crosses
  const CEntityKey key = Trimmed(g, strip);
  auto eva = Display<EvaTessTrimmedSurface>(key, DrawType::Flat);
  CRecordingDrawContext context;
  eva->DrawGeometry(context, 1.0f);
  EXPECT_EQ(Triangles(context), 2u * 16u + cutTriangles);
  // Every vertex drawn lies within one cell of the loop.
  for (const CDrawRecord& r : context.records)
    for (const CVector3f& p : r.points) {
      // The surface maps u to x = 30 u, so the outermost nodes of the cut cells, at 0.125 and
      // 0.875, give 3.75 and 26.25. The small margin allows for float rounding.
      EXPECT_GE(p.x, 10.0f * 3 * 0.125f - 1e-3f);
      EXPECT_LE(p.x, 10.0f * 3 * 0.875f + 1e-3f);
    }
  CRecordingVertexSink sink;
  eva->SpoolVertices(sink);
  // The patch sends each of its 5 x 5 nodes once, but a strip sends a vertex for every word,
  // shared or not: 25 + 3 x 40 = 145.
  EXPECT_EQ(sink.vertices.size(), 25u + 3u * cutTriangles);
  CTypedDtbObjectPtrR<CTessTrimmedSurface> s(db.get(), key, true);
  CBox3f expected = s->patches[0].box;
  expected.AddBox(s->trimStrips[0].box);
  // Patch and strip boxes are both needed: the cut cells reach beyond the cells kept whole.
  EXPECT_EQ(s->box, expected);
}

TEST_F(GridSurfaceEvaluatorTest, RotatedTrimmedPrepareAddsTheStripsToTheAreaBox) {
  CSampledGrid g = SampleGrid(bump, 9, 9);
  const CTessStrip strip = TrimByLoop(g, MiddleSquare(0.3));
  const CQuaternion turn(CRotationAngles(0.0, 0.0, 0.7));
  EvaTessTrimmedSurface eva(db.get(), Trimmed(g, strip), turn, 0);
  // The rotated boxes compared below are read only after this call.
  eva.Prepare();
  CBox3f stripBox;
  // Only vertices the strip refers to count for its box, not the whole vertex list of the surface.
  ForEachStripVisit(strip, [&](int i) { stripBox.AddPoint(turn.Rotate(g.points[static_cast<std::size_t>(i)])); });
  EXPECT_EQ(eva.StripBoxes()[0], stripBox);
  CBox3f expected = eva.PatchBoxes()[0];
  expected.AddBox(stripBox);
  EXPECT_EQ(eva.AreaBox(), expected);
  EXPECT_GT(eva.BuildEdgeTable(), 0u);
}

TEST_F(GridSurfaceEvaluatorTest, TrimmedSpoolsInParameterSpaceOnlyForCellAndFilledViews) {
  CSampledGrid g = SampleGrid(bump, 5, 5);
  const CTessStrip strip = TrimByLoop(g, MiddleSquare(0.3));
  const CEntityKey key = Trimmed(g, strip);
  // The edge and vertex views are expected to send model vertices here, just as flat shading does,
  // although both are parameter views by draw type.
  for (int type : {DrawType::ParameterEdges, DrawType::ParameterVertices, DrawType::ParameterCells,
                   DrawType::ParameterFilled, DrawType::Flat}) {
    auto eva = Display<EvaTessTrimmedSurface>(key, type);
    CRecordingVertexSink sink;
    eva->SpoolVertices(sink);
    // all_of is true for an empty range, so without this check an evaluator that sends nothing
    // would pass for a parameter view.
    ASSERT_FALSE(sink.vertices.empty());
    // Parameter vertices have height 0 and stay within the unit square. The model is 30 units
    // wide, so its vertices cannot all pass this test.
    const bool flat = std::all_of(sink.vertices.begin(), sink.vertices.end(),
                                  [](const CVector3f& p) { return p.z == 0.0f && p.x <= 1.0f && p.y <= 1.0f; });
    EXPECT_EQ(flat, type == DrawType::ParameterCells || type == DrawType::ParameterFilled) << type;
  }
}

TEST_F(GridSurfaceEvaluatorTest, CellOutlineDrawsEveryEdgeOnce) {
  CSampledGrid g = SampleGrid(bump, 3, 3);
  g.patch.words[4 - 3] = GridWord::Make(1, 0);  // cell (1, 0) absent: an L of three cells
  auto eva = Display<EvaTessUntrimmedSurface>(Untrimmed(g), DrawType::ParameterCells);
  CRecordingDrawContext context;
  eva->DrawGeometry(context, 1.0f);
  std::set<std::pair<std::pair<float, float>, std::pair<float, float>>> edges;
  std::size_t lines = 0;
  for (const CDrawRecord& r : context.records) {
    if (r.kind != CDrawRecord::Line) continue;
    ++lines;
    EXPECT_EQ(r.points[0].z, 0.0f);
    auto p = std::pair{r.points[0].x, r.points[0].y}, q = std::pair{r.points[1].x, r.points[1].y};
    // The ends are put in a fixed order, so an edge drawn once in each direction counts as the
    // same edge.
    edges.insert(p < q ? std::pair{p, q} : std::pair{q, p});
  }
  // A full 2 x 2 block has 12 edges. The absent cell takes away its two outer ones, while its
  // other two still belong to neighbours, which leaves 10. Equal line and set counts mean no
  // shared edge is drawn twice.
  EXPECT_EQ(lines, 10u);
  EXPECT_EQ(edges.size(), 10u);
  EXPECT_EQ(context.records.back().kind, CDrawRecord::End);
}

TEST_F(GridSurfaceEvaluatorTest, TrimmedFilledViewOutlinesFailedCellsUnderLinePolygons) {
  CSampledGrid g = SampleGrid(bump, 9, 9);
  // The last argument marks one cut cell as failed, so it is outlined in the patch and adds no
  // triangles to the strip.
  const CTessStrip strip = TrimByLoop(g, MiddleSquare(0.3), 1);
  auto eva = Display<EvaTessTrimmedSurface>(Trimmed(g, strip), DrawType::ParameterFilled);
  CRecordingDrawContext context;
  eva->DrawGeometry(context, 1.0f);
  std::vector<bool> modes;
  std::size_t failedOutline = 0, patchFaces = 0;
  for (const CDrawRecord& r : context.records) {
    // A polygon mode record carries its on or off state in continues.
    if (r.kind == CDrawRecord::PolygonMode) modes.push_back(r.continues);
    if (r.kind == CDrawRecord::Line && r.colour == 5) ++failedOutline;
    if (r.kind == CDrawRecord::Triangle && r.colour == 4) ++patchFaces;
  }
  // Line mode is switched on once and off again, so it does not leak into whatever is drawn next.
  EXPECT_EQ(modes, (std::vector<bool>{true, false}));
  // The four sides of the one failed cell.
  EXPECT_EQ(failedOutline, 4u);
  // Two triangles for each of the 16 cells kept whole; the faces of the strip are not in this
  // colour.
  EXPECT_EQ(patchFaces, 32u);
}

TEST_F(GridSurfaceEvaluatorTest, BothFactoriesServeEveryGridType) {
  const CSampledGrid g = SampleGrid(bump, 3, 3);
  // The three types share one entity class and must also share one evaluator class, so only the
  // type number given at creation differs.
  for (std::int32_t type : {TessGridSurfaceType::Untrimmed, TessGridSurfaceType::UnparametrizedQuad,
                            TessGridSurfaceType::UnparametrizedTria}) {
    CEntityKey key;
    {
      CEntityHolderW<CTessUntrimmedSurface> s(db.get(), key, type);
      s->AssignGrid(g.points, g.uv, {g.patch}, {0, 1}, {0, 1}, CEntityKey(), false);
    }
    // The temporary evaluator lives until the end of the statement, so the cast pointer may be
    // compared with null here but not kept.
    EXPECT_NE(dynamic_cast<EvaTessUntrimmedSurface*>(MachiningEvaluator(db.get(), key, CQuaternion()).get()), nullptr);
    EXPECT_NE(dynamic_cast<EvaTessUntrimmedSurface*>(DisplayEvaluator(db.get(), key, 11, 11).get()), nullptr);
  }
  // An empty strip is enough, since the evaluator is chosen by entity type and not by content.
  const CEntityKey trimmed = Trimmed(g, CTessStrip());
  EXPECT_NE(dynamic_cast<EvaTessTrimmedSurface*>(DisplayEvaluator(db.get(), trimmed, 11, 11).get()), nullptr);
  // For this type only the registration with both factories is checked; no entity of it is
  // created.
  EXPECT_TRUE(HasDisplayEvaluator(TessGridSurfaceType::BrokenTrimmed));
  EXPECT_TRUE(HasTessEvaluator(TessGridSurfaceType::BrokenTrimmed));
}

}  // namespace
