#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "Machining/BoxSetTestSupport.h"
#include "Machining/DropCutterOracle.h"
#include "Machining/BoxSets/MachiningModel.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/CutterQueries/ShaftProfileDropper.h"

namespace {

class ShaftProfileWalk : public boxset_testing::BoxSetFixture {
protected:
  // A terrain with holes and walls as a built machining model and as an unbuilt set of the same surfaces.
  std::pair<std::unique_ptr<EvaBoxSet>, std::unique_ptr<EvaBoxSet>> Sets(unsigned seed) {
    const std::vector<drop_oracle::Triangle> triangles = drop_oracle::Terrain(16, 32, seed, true, true);
    const CEntityKey collection = Collection(
        {Surface([&](CTriangulatedSurface& s) { boxset_testing::FillTriangles(s, triangles); })});
    auto built = std::make_unique<EvaBoxSet>(db.get(), collection, CQuaternion(), 0);
    CProgressScope silent = CProgressScope::ConstructSilent();
    BuildMachiningModel(*built, CCutterShape(1.5, 0.0), boxset_testing::BoxOf(triangles), silent);
    return {std::move(built), Model(collection)};
  }
};

// The ring walk over the grid gives the radii of the every-surface path of an unbuilt set on every slice both hold,
// with and without an upper clamp, at positions inside the grid and near its border. (The every-surface path
// also opens slices for geometry beyond the walk's reach.)
TEST_F(ShaftProfileWalk, GridWalkEqualsTheEverySurfacePath) {
  auto [built, unbuilt] = Sets(5);
  ASSERT_TRUE(built->Built());
  std::mt19937 random(3);
  std::uniform_real_distribution<float> xy(-3, 35), z(-4, 4);
  for (const double maximum : {ShaftProfileDropper::kNoMaximum, 4.0}) {
    for (int n = 0; n < 80; ++n) {
      const CVector3f tip(xy(random), xy(random), z(random));
      ShaftProfileDropper walked(1.0, 0.5, maximum, 0.1), slow(1.0, 0.5, maximum, 0.1);
      walked.SetPosition(tip);
      slow.SetPosition(tip);
      MeasureShaftProfile(walked, *built);
      MeasureShaftProfile(slow, *unbuilt);
      for (int i = 0; i < std::min(walked.SliceCount(), slow.SliceCount()); ++i)
        ASSERT_EQ(walked.SliceRadius(i), slow.SliceRadius(i)) << n << " " << i;
    }
  }
}

// Slice by slice the walk and the every-surface path agree on every slice, the count included, when no upper
// clamp is set; with one, the every-surface path may hold more slices above (geometry it offers beyond the clamp's
// reach), each of them at the clamp itself, so it narrows nothing the walk left wider.
TEST_F(ShaftProfileWalk, EverySliceEqualsTheEverySurfacePath) {
  auto [built, unbuilt] = Sets(6);
  ASSERT_TRUE(built->Built());
  std::mt19937 random(11);
  std::uniform_real_distribution<float> xy(-3, 35), z(-4, 4);
  for (const double maximum : {ShaftProfileDropper::kNoMaximum, 4.0}) {
    SCOPED_TRACE(maximum);
    // Two positions into one profile as well as one, as the plans accumulate them.
    for (int n = 0; n < 60; ++n) {
      ShaftProfileDropper walked(1.0, 0.5, maximum, 0.1), slow(1.0, 0.5, maximum, 0.1);
      for (int position = 0; position < 1 + n % 2; ++position) {
        const CVector3f tip(xy(random), xy(random), z(random));
        walked.SetPosition(tip);
        slow.SetPosition(tip);
        MeasureShaftProfile(walked, *built);
        MeasureShaftProfile(slow, *unbuilt);
      }
      if (maximum == ShaftProfileDropper::kNoMaximum) {
        ASSERT_EQ(walked.SliceCount(), slow.SliceCount()) << n;
      }
      ASSERT_LE(walked.SliceCount(), slow.SliceCount()) << n;
      for (int i = 0; i < walked.SliceCount(); ++i) ASSERT_EQ(walked.SliceRadius(i), slow.SliceRadius(i)) << n << " " << i;
      for (int i = walked.SliceCount(); i < slow.SliceCount(); ++i) ASSERT_EQ(slow.SliceRadius(i), maximum) << n << " " << i;
    }
  }
}

// Positions measured in separate runs, each from a profile of its own with a worker's own marks, then joined,
// give the profile of measuring them one after another into one: slice for slice, the count included without an
// upper clamp; with one, the slices only a run holds stand at the clamp.
TEST_F(ShaftProfileWalk, RunsJoinedEqualOneAfterAnother) {
  auto [built, unbuilt] = Sets(7);
  ASSERT_TRUE(built->Built());
  std::mt19937 random(5);
  std::uniform_real_distribution<float> xy(-3, 35), z(-4, 4);
  for (const double maximum : {ShaftProfileDropper::kNoMaximum, 4.0}) {
    SCOPED_TRACE(maximum);
    for (int n = 0; n < 20; ++n) {
      ShaftProfileDropper serial(1.0, 0.5, maximum, 0.1), joined(1.0, 0.5, maximum, 0.1);
      std::vector<ShaftProfileDropper> runs(3, joined);
      CDropVisitStamps stamps(*built);
      for (int position = 0; position < 9; ++position) {
        const CVector3f tip(xy(random), xy(random), z(random));
        serial.SetPosition(tip);
        MeasureShaftProfile(serial, *built);
        ShaftProfileDropper& run = runs[static_cast<std::size_t>(position % 3)];
        run.SetPosition(tip);
        MeasureShaftProfile(run, std::as_const(*built), stamps);
      }
      for (const ShaftProfileDropper& run : runs) joined.NarrowTo(run);
      if (maximum == ShaftProfileDropper::kNoMaximum) {
        ASSERT_EQ(joined.SliceCount(), serial.SliceCount()) << n;
      }
      const int common = std::min(joined.SliceCount(), serial.SliceCount());
      for (int i = 0; i < common; ++i) ASSERT_EQ(joined.SliceRadius(i), serial.SliceRadius(i)) << n << " " << i;
      for (int i = common; i < joined.SliceCount(); ++i) ASSERT_EQ(joined.SliceRadius(i), maximum) << n << " " << i;
      for (int i = common; i < serial.SliceCount(); ++i) ASSERT_EQ(serial.SliceRadius(i), maximum) << n << " " << i;
    }
  }
}

// A mesh too large for one thread, offered whole (the set is not built), is measured in pieces on every core: the
// profile is that of every vertex, facet and side fed to one profile, at one thread and at eight. Each facet is
// a primitive of its own, so the mesh can be cut anywhere.
TEST_F(ShaftProfileWalk, AWholeMeshInPiecesEqualsEveryElementFedToOneProfile) {
  const std::vector<drop_oracle::Triangle> triangles = drop_oracle::Terrain(130, 32, 9, true, true);
  const CEntityKey collection = Collection({Surface([&](CTriangulatedSurface& s) {
    std::map<std::tuple<float, float, float>, int> index;
    CTessStrip strip;
    for (const drop_oracle::Triangle& t : triangles)
      for (int k = 0; k < 3; ++k) {
        const CVector3f& p = t.p[k];
        const auto [at, added] = index.try_emplace({p.x, p.y, p.z}, static_cast<int>(s.points.size()));
        if (added) s.points.push_back(p);
        strip.words.push_back(StripWord::Make(at->second, k == 0 ? StripWord::kTriangles : 0));
      }
    ASSERT_GE(s.points.size(), std::size_t(1) << 14);
    s.strips = {strip};
    s.RecomputeBoxes();
  })});
  const std::unique_ptr<EvaBoxSet> whole = Model(collection);
  std::mt19937 random(13);
  std::uniform_real_distribution<float> z(-4, 4);
  // Tips over the whole mesh, so that every piece holds what narrows some profile.
  for (int n = 0; n < 16; ++n) {
    const CVector3f tip(1.0f + 10.0f * static_cast<float>(n % 4), 1.0f + 10.0f * static_cast<float>(n / 4), z(random));
    ShaftProfileDropper fed(1.0, 0.5, ShaftProfileDropper::kNoMaximum, 0.1);
    fed.SetPosition(tip);
    for (const drop_oracle::Triangle& t : triangles) {
      for (const CVector3f& p : t.p) fed.AddVertex(p);
      fed.AddTriangle(t.p[0], t.p[1], t.p[2]);
      for (int k = 0; k < 3; ++k) fed.AddSegment(t.p[k], t.p[(k + 1) % 3]);
    }
    for (const char* threads : {"1", "8"}) {
      SCOPED_TRACE(threads);
      ::setenv("MILLROOK_THREADS", threads, 1);
      ShaftProfileDropper pieced(1.0, 0.5, ShaftProfileDropper::kNoMaximum, 0.1);
      pieced.SetPosition(tip);
      MeasureShaftProfile(pieced, *whole);
      ::unsetenv("MILLROOK_THREADS");
      ASSERT_EQ(pieced.SliceCount(), fed.SliceCount()) << n;
      for (int i = 0; i < fed.SliceCount(); ++i) ASSERT_EQ(pieced.SliceRadius(i), fed.SliceRadius(i)) << n << " " << i;
    }
  }
}

}  // namespace
