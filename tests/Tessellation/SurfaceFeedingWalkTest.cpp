// The surface feeding walk as a processor sees it: the exact call sequences of grid patches, strips, fans and
// triangle soups, the members of a collection, the vertex sources of rotated surfaces and the facet rule of the
// edge-table path, recorded call by call.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>

#include "Database/CollectionRegistration.h"
#include "Database/DatabaseTestSupport.h"
#include "Database/TessCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/EvaFullTriangulatedSurface.h"
#include "Tessellation/Evaluators/EvaSurfaceCollection.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"
#include "Tessellation/Evaluators/SurfaceFeeding.h"
#include "Tessellation/TessellationClasses.h"

using testing_support::TestDatabase;

namespace {

// Vertex i of every fixture has x = i, so a recorded point names its index whatever frame it came in.
std::vector<CVector3f> Points(int n) {
  std::vector<CVector3f> p;
  for (int i = 0; i < n; ++i) p.push_back({static_cast<float>(i), static_cast<float>((i * 3) % 5), 0.5f * i});
  return p;
}

// Every call as text: V3, T0.3.1/5, E0.3- (E0.3+ continuing), B.
class Recorder {
public:
  void OnVertex(const CVector3f& v, int tag) { Add("V" + Name(v) + Tag(tag)); }
  void OnTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int kind, int tag) {
    Add("T" + Name(a) + "." + Name(b) + "." + Name(c) + "/" + std::to_string(kind) + Tag(tag));
  }
  void OnEdge(const CVector3f& a, const CVector3f& b, bool continues, int tag) {
    Add("E" + Name(a) + "." + Name(b) + (continues ? "+" : "-") + Tag(tag));
  }
  void BreakStrip() { Add("B"); }

  std::string calls;
  std::vector<CVector3f> points;

private:
  static std::string Tag(int tag) { return tag ? "#" + std::to_string(tag) : ""; }
  std::string Name(const CVector3f& v) {
    points.push_back(v);
    return std::to_string(static_cast<int>(std::lround(v.x)));
  }
  void Add(const std::string& call) { calls += (calls.empty() ? "" : " ") + call; }
};

// Only triangles, as the weave and VRML instances ask.
struct TrianglesOnly {
  void OnTriangle(const CVector3f&, const CVector3f&, const CVector3f&, int, int) { ++triangles; }
  int triangles = 0;
};

// The edge-table path's operations.
struct ElementRecorder {
  void OnElementEdge(const CAreaEdge&) { ++edges; }
  void OnElementFacet(const CAreaEdgeView& v) { facets.push_back({v.a, v.b, v.c}); }
  int edges = 0;
  std::vector<std::array<const CVector3f*, 3>> facets;
};

class SurfaceFeedingWalkTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterCollectionClasses();
    RegisterTessellationEntityClasses();
    RegisterRawSurfaceClasses();
    RegisterTriangulatedSurfaceEvaluators();
    RegisterRawSurfaceEvaluators();
  }

  // One patch of nu x nv nodes over vertices 0 .. nu nv - 1; `states` gives the top nibble of cells' words.
  CEntityKey Patch(int nu, int nv, std::vector<std::pair<int, int>> states = {}) {
    CTessGridPatch patch;
    patch.nu = nu, patch.nv = nv;
    for (int i = 0; i < nu * nv; ++i) patch.words.push_back(GridWord::Make(i));
    for (auto [cell, state] : states) patch.words[cell] = GridWord::Make(cell, state);
    CEntityKey key;
    CEntityHolderW<CTessUntrimmedSurface> s(db.get(), key, TessGridSurfaceType::Untrimmed);
    std::vector<CVector2d> uv(static_cast<std::size_t>(nu * nv));
    s->AssignGrid(Points(nu * nv), uv, {patch}, {0, 1}, {0, 1}, CEntityKey(), false);
    return key;
  }

  CEntityKey Raw(int points, std::vector<std::uint32_t> words) {
    CEntityKey key;
    CEntityHolderW<CTessRawSurface> s(db.get(), key, RawSurfaceType::Raw);
    if (words.empty()) {
      s->vertices = Points(points);
      s->UpdateBoxes();
    } else {
      CTessStrip strip;
      strip.words = std::move(words);
      s->AssignMesh(Points(points), strip);
    }
    return key;
  }

  template <class Eva>
  std::string Fed(const CEntityKey& key, bool verticesOnly = false) {
    Eva eva(db.get(), key, CQuaternion(), 0);
    Recorder r;
    FeedSurface(r, &eva, verticesOnly);
    return r.calls;
  }

  TestDatabase db;
};

}  // namespace

TEST_F(SurfaceFeedingWalkTest, GridPatchCallSequences) {
  struct Case {
    const char* name;
    int nu, nv;
    std::vector<std::pair<int, int>> states;
    const char* calls;
  };
  const Case cases[] = {
      {"3 x 2: along the row, each shared side once, UL-LR diagonals", 3, 2, {},
       "V4 V3 V1 V0 V5 V2 V1 "
       "T0.3.1/5 T1.3.4/5 T1.4.2/5 T2.4.5/5 B "
       "E0.3- E3.4+ E4.1+ E1.0+ E3.1- E4.5- E5.2+ E2.1+ E4.2-"},
      {"2 x 3: up the column, LL-UR diagonals", 2, 3, {},
       "V3 V2 V1 V0 V5 V4 V2 "
       "T1.0.3/5 T3.0.2/5 T3.2.5/5 T5.2.4/5 B "
       "E0.2- E2.3+ E3.1+ E1.0+ E0.3- E2.4- E4.5+ E5.3+ E2.5-"},
      {"3 x 2 with a cut second cell", 3, 2, {{1, 5}},
       "V4 V3 V1 V0 T0.3.1/5 T1.3.4/5 B B E0.3- E3.4+ E4.1+ E1.0+ E3.1-"},
      {"3 x 2 with a cleared first cell: the second feeds its left side", 3, 2, {{0, 0}},
       "V5 V4 V2 V1 B T1.4.2/5 T2.4.5/5 B E1.4- E4.5+ E5.2+ E2.1+ E4.2-"},
      {"one row of nodes feeds nothing", 4, 1, {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Fed<EvaTessUntrimmedSurface>(Patch(c.nu, c.nv, c.states)), c.calls) << c.name;
  // Vertices only: the triangle and edge passes are left out.
  EXPECT_EQ(Fed<EvaTessUntrimmedSurface>(Patch(3, 2), true), "V4 V3 V1 V0 V5 V2 V1");
}

TEST_F(SurfaceFeedingWalkTest, StripsFansAndSoupsPassByPass) {
  struct Case {
    const char* name;
    int points;
    std::vector<std::uint32_t> words;
    const char* calls;
  };
  const auto M = [](int i, int kind = 0) { return StripWord::Make(i, kind); };
  const Case cases[] = {
      {"fan of four: the spoke to p1 repeats an outline edge", 4, {M(0, 3), M(1), M(2), M(3)},
       "V2 V0 V1 V3 T0.1.2/6 T0.2.3/6 B E3.0- E0.1+ E1.2+ E2.3+ E0.1- E0.2-"},
      {"strips of five and three", 8, {M(0, 2), M(1), M(2), M(3), M(4), M(5, 2), M(6), M(7)},
       "V0 V1 V2 V3 V4 V5 V6 V7 T0.1.2/5 T2.1.3/5 T2.3.4/5 B T5.6.7/5 B "
       "E1.0- E0.2+ E2.4+ E4.3+ E3.1+ E1.2- E2.3- E6.5- E5.7+ E7.6+"},
      {"independent triangles; an incomplete group feeds no triangle and no edge", 5, {M(0, 1), M(1), M(2), M(3), M(4)},
       "V0 V1 V2 T0.1.2/4 B E0.1- E1.2+ E2.0+"},
      {"words before the first start feed nothing", 4, {M(3), M(0, 4), M(1), M(2)},
       "V0 V1 V2 B T0.1.2/4 B E0.1- E1.2+ E2.0+"},
      {"soup of seven vertices: seven vertices, two triangles, six edges", 7, {},
       "V0 V1 V2 V3 V4 V5 V6 T0.1.2/4 T3.4.5/4 B E0.1- E1.2+ E2.0+ E3.4- E4.5+ E5.3+"},
  };
  for (const Case& c : cases) EXPECT_EQ(Fed<EvaTessRawSurface>(Raw(c.points, c.words)), c.calls) << c.name;
  // A processor without vertex and edge operations gets only the triangles.
  EvaTessRawSurface soup(db.get(), Raw(7, {}), CQuaternion(), 0);
  TrianglesOnly t;
  FeedSurface(t, &soup, false);
  EXPECT_EQ(t.triangles, 2);
  FeedSurface(t, &soup, true);
  EXPECT_EQ(t.triangles, 2);
}

TEST_F(SurfaceFeedingWalkTest, RotatedSurfacesAreFedFromTheirRotatedArrayOrRotatedPerVertex) {
  const CEntityKey key = Raw(6, {});
  const std::vector<CVector3f> points = Points(6);
  const CQuaternion turn(CRotationAngles(0.2, 0.1, -0.7));
  {
    // No rotated array yet: each vertex is rotated as it is handed on.
    EvaTessRawSurface eva(db.get(), key, turn, 0);
    ASSERT_TRUE(eva.RotatedVertices().empty());
    Recorder r;
    FeedSurface(r, &eva, true);
    ASSERT_EQ(r.points.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(r.points[i], turn.Rotate(points[i]));
    // Prepared: the rotated array is fed as it stands.
    eva.Prepare();
    ASSERT_EQ(eva.RotatedVertices().size(), 6u);
    TrianglesOnly t;
    FeedSurface(t, &eva, false);
    EXPECT_EQ(t.triangles, 2);
    struct Addresses {
      void OnVertex(const CVector3f& v, int) { seen.push_back(&v); }
      std::vector<const CVector3f*> seen;
    } a;
    FeedSurface(a, &eva, true);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(a.seen[i], &eva.RotatedVertices()[i]);
  }
  // A rotation whose w is 1 is the identity: the entity's vertices go unchanged.
  CQuaternion identity;
  identity.x = 0.5;
  EvaTessRawSurface plain(db.get(), key, identity, 0);
  Recorder r;
  FeedSurface(r, &plain, true);
  EXPECT_EQ(r.points, points);
}

TEST_F(SurfaceFeedingWalkTest, CollectionMembersSkipCollectionsAndStopAtAnUnknownType) {
  CEntityKey full;
  {
    CEntityHolderW<CFullTriangulatedSurface> s(db.get(), full, TriangulatedSurfaceType::Full);
    s->points = Points(3);
  }
  CEntityKey inner;
  {
    CEntityHolderW<CTessSurfaceCollection> c(db.get(), inner, CollectionType::Surface);
    c->Add(Raw(3, {}));
  }
  // A nested collection is an area of type 5093 when a box set class stands for it.
  RegisterTessEvaluator(CollectionType::Surface, [](CEntityDatabase* d, const CEntityKey& k, const CQuaternion& q,
                                                    int depth) -> EvaBase* { return new EvaSurfaceCollection(d, k, q, depth); });
  CEntityKey key;
  {
    CEntityHolderW<CTessSurfaceCollection> c(db.get(), key, CollectionType::Surface);
    for (const CEntityKey& m : {Raw(3, {}), inner, Raw(6, {}), full, Raw(3, {})}) c->Add(m);
  }
  EvaSurfaceCollection collection(db.get(), key, CQuaternion(), 0);
  ASSERT_EQ(collection.GetChildCount(), 5);
  Recorder r;
  try {
    ForEachFedMember(collection, nullptr, [](const CBox3f&) { return true; },
                     [&](EvaTessArea& area) { FeedSurface(r, &area, true); });
    ADD_FAILURE() << "a full triangulated surface was fed";
  } catch (const CExceptionSourceLocation& e) {
    EXPECT_EQ(e.MessageId(), ToInt(MessageId::UnspecifiedException));
    EXPECT_EQ(e.Line(), 291);
    EXPECT_EQ(e.SourceFile().ToUtf8(), "machining\\BoxSetFuncs");
  }
  // The members before it were fed (the nested collection as nothing); the one after it was not.
  EXPECT_EQ(r.calls, "V0 V1 V2 V0 V1 V2 V3 V4 V5");
  // A filter that refuses a member's box leaves it out and the walk says whether any passed.
  Recorder none;
  EXPECT_FALSE(ForEachFedMember(collection, nullptr, [](const CBox3f&) { return false; },
                                [&](EvaTessArea& area) { FeedSurface(none, &area, true); }));
  EXPECT_TRUE(none.calls.empty());
}

TEST_F(SurfaceFeedingWalkTest, EdgeTableFacetsComeOnceFromTheRecordBeforeTheirThirdVertex) {
  // Two triangles over a quad and a lone one: every facet once, from a record whose first vertex comes first.
  CTessStrip strip;
  strip.words = {StripWord::Make(0, 1), StripWord::Make(1), StripWord::Make(2), StripWord::Make(2),
                 StripWord::Make(1), StripWord::Make(3), StripWord::Make(4), StripWord::Make(5), StripWord::Make(0)};
  CEntityKey key;
  {
    CEntityHolderW<CTessRawSurface> s(db.get(), key, RawSurfaceType::Raw);
    s->AssignMesh(Points(6), strip);
  }
  EvaTessRawSurface eva(db.get(), key, CQuaternion(), 0);
  eva.Prepare();
  eva.BuildEdgeTable();
  ElementRecorder e;
  FeedEdgeTable(e, eva, true, true);
  EXPECT_EQ(e.edges, static_cast<int>(eva.Edges().size()));
  ASSERT_EQ(e.facets.size(), 3u);
  std::set<std::set<const CVector3f*>> distinct;
  for (const auto& f : e.facets) {
    EXPECT_LT(f[0], f[2]);
    distinct.insert({f[0], f[1], f[2]});
  }
  EXPECT_EQ(distinct.size(), 3u);
  // Records whose first vertex lies after the facet's third are passed over.
  int skipped = 0;
  CAreaEdgeView view;
  for (const CAreaEdge& record : eva.Edges()) {
    view.Init(record);
    skipped += view.second && !(view.a < view.c);
  }
  EXPECT_GT(skipped, 0);
  ElementRecorder edgesOnly;
  FeedEdgeTable(edgesOnly, eva, true, false);
  EXPECT_TRUE(edgesOnly.facets.empty());
}
