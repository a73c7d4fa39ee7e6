// Storing a toolpath through a surface trimmer: the builder applies the trimmer's kept pieces (frags only over
// them), empties the polylines that keep nothing, keeps region outlines of area toolpaths, compacts an area
// store to the points still used, and tells a per-level trimmer its level first.

#include <gtest/gtest.h>

#include <optional>

#include "Machining/Toolpaths/PassPathView.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Toolpaths/ToolpathSurfaceTrim.h"
#include "Runtime/ProgressScope.h"
#include "Machining/ToolpathTestSupport.h"

using namespace toolpath_testing;

namespace {

constexpr double kMinMove = static_cast<double>(0.0003f);

enum class Keep { All, Nothing, FirstMove };

// Answers from a script: per polyline, the whole of it, nothing, or its first move only.
class ScriptedTrim : public ToolpathSurfaceTrim {
public:
  ScriptedTrim(std::vector<Keep> script, bool perLevel) : script_(std::move(script)), perLevel_(perLevel) {}

  bool TrimsPerLevel() const override { return perLevel_; }
  void PrepareZLevel(double height, CProgressScope&) override { level = height; }
  std::vector<std::vector<PositionSpan>> TrimProfiles(const CMsArrayView& points,
                                                       const std::vector<CGridCView>& polylines,
                                                       CProgressScope&) override {
    seenPolylines = static_cast<int>(polylines.size());
    std::vector<std::vector<PositionSpan>> pieces(polylines.size());
    for (std::size_t i = 0; i < polylines.size() && i < script_.size(); ++i) {
      PassPath path(points, polylines.data(), static_cast<int>(polylines.size()), static_cast<int>(i));
      if (script_[i] == Keep::All) {
        pieces[i].push_back({path.StartPosition(), path.EndPosition()});
      } else if (script_[i] == Keep::FirstMove) {
        CGridCCursor cursor(polylines[i]);
        const CVector3f end = points.Get(GridVal::Index(cursor.GetVertex(1)));
        pieces[i].push_back({path.StartPosition(), CToolpathFragEnd(1, ToVector3d(end), FragEndKind::Closes)});
      }
    }
    return pieces;
  }

  std::optional<double> level;
  int seenPolylines = -1;

private:
  std::vector<Keep> script_;
  bool perLevel_;
};

class TrimmedStore : public ToolpathTest {
protected:
  // Open three-move lines along y = row at z = 2, one profile per row, with the profile's code.
  void AddRow(double row, std::int32_t code) {
    builder.AddPoint({0, row, 2}, true, code, false);
    for (const double x : {3.0, 6.0, 9.0}) builder.AddLine({x, row, 2}, true, 0);
    builder.EndProfile();
  }

  void SetUpBuilder() {
    ToolpathBuilderParameters none;
    builder.Setup(none, 0, kMinMove);
    builder.SetConstantZ(2.0);
  }

  CEntityKey Store(ScriptedTrim* trim, std::int32_t type, EntityList& frags) {
    CEntityKey key;
    CProgressScope silent = CProgressScope::ConstructSilent();
    builder.StoreTrimmedToolpath(key, Db(), frags, trim, type, &silent, 7);
    return key;
  }

  ToolpathBuilder builder;
};

}  // namespace

TEST_F(TrimmedStore, FragsCoverOnlyTheKeptPiecesAndEmptiedPolylinesStayInPlace) {
  SetUpBuilder();
  for (int row = 0; row < 3; ++row) AddRow(row * 5.0, 25);
  ScriptedTrim trim({Keep::All, Keep::Nothing, Keep::FirstMove}, false);
  EntityList frags(false);
  const CEntityKey key = Store(&trim, ToolpathType::Mill, frags);
  ASSERT_FALSE(key.IsNull());
  EXPECT_EQ(trim.seenPolylines, 3);
  EXPECT_FALSE(trim.level.has_value());
  EXPECT_TRUE(builder.FirstSet().empty());

  const CTypedDtbObjectPtrR<CTessToolpath> toolpath(Db(), key, true);
  ASSERT_EQ(toolpath->polylines.size(), 3u);
  EXPECT_EQ(toolpath->polylines[1].count, 0);
  EXPECT_EQ(toolpath->polylines[1].tag, 0);
  EXPECT_EQ(toolpath->polylines[2].tag, 25);
  EXPECT_EQ(toolpath->toolpathValue, 7);

  ASSERT_EQ(frags.GetCount(), 2);
  const auto whole = Frag(frags[0]);
  EXPECT_EQ(whole->first.point, (CVector3d{0, 0, 2}));
  EXPECT_EQ(whole->second.point, (CVector3d{9, 0, 2}));
  const auto piece = Frag(frags[1]);
  EXPECT_EQ(piece->first.point, (CVector3d{0, 10, 2}));
  EXPECT_EQ(piece->second.point, (CVector3d{3, 10, 2}));
}

TEST_F(TrimmedStore, WithoutATrimmerItStoresAsTheUntrimmedStore) {
  SetUpBuilder();
  AddRow(0, 25);
  AddRow(5, 25);
  EntityList frags(false);
  const CEntityKey key = Store(nullptr, ToolpathType::Mill, frags);
  ASSERT_FALSE(key.IsNull());
  EXPECT_EQ(frags.GetCount(), 2);
  const CTypedDtbObjectPtrR<CTessToolpath> toolpath(Db(), key, true);
  EXPECT_EQ(toolpath->polylines[1].count, 4);
}

TEST_F(TrimmedStore, APerLevelTrimmerIsToldTheBuildersLevelFirst) {
  SetUpBuilder();
  AddRow(0, 25);
  ScriptedTrim trim({Keep::All}, true);
  EntityList frags(false);
  Store(&trim, ToolpathType::Mill, frags);
  ASSERT_TRUE(trim.level.has_value());
  EXPECT_EQ(*trim.level, 2.0);
}

TEST_F(TrimmedStore, NothingKeptStillStoresTheEmptiedToolpathWithoutFrags) {
  SetUpBuilder();
  AddRow(0, 25);
  ScriptedTrim trim({Keep::Nothing}, false);
  EntityList frags(false);
  const CEntityKey key = Store(&trim, ToolpathType::Mill, frags);
  EXPECT_FALSE(key.IsNull());
  EXPECT_EQ(frags.GetCount(), 0);
}

// An area store drops the points only removed polylines used; the main region outline (code 30) is never removed,
// even when the trimmer keeps nothing of it, and a closed polyline ends on a copy of its first point followed by
// its closing position.
TEST_F(TrimmedStore, AreaStoreKeepsRegionOutlinesAndCompactsItsPoints) {
  SetUpBuilder();
  AddRow(0, 30);
  AddRow(5, 25);
  builder.AddPoint({0, 10, 2}, true, 25, false);
  for (const CVector3d p : {CVector3d{4, 10, 2}, CVector3d{4, 14, 2}, CVector3d{0, 10, 2}}) builder.AddLine(p, true, 0);
  builder.EndProfile();
  ScriptedTrim trim({Keep::Nothing, Keep::Nothing, Keep::All}, false);
  EntityList frags(false);
  const CEntityKey key = Store(&trim, ToolpathType::AreaClear, frags);
  ASSERT_FALSE(key.IsNull());

  const CTypedDtbObjectPtrR<CTessToolpath> toolpath(Db(), key, true);
  ASSERT_EQ(toolpath->polylines.size(), 3u);
  const GridC& outline = toolpath->polylines[0];
  const GridC& removed = toolpath->polylines[1];
  const GridC& loop = toolpath->polylines[2];
  EXPECT_EQ(outline.tag, 30);
  EXPECT_EQ(outline.count, 4);
  EXPECT_EQ(removed.count, 0);
  ASSERT_TRUE(loop.closed);
  // Four outline points, then the loop's four positions (its last a copy of its first point) and the closing one.
  EXPECT_EQ(toolpath->points.Count(), 8);
  EXPECT_EQ(loop.first, 4);
  EXPECT_EQ(loop.count, 5);
  CGridCCursor cursor(loop.View());
  const auto at = [&](int p) { return toolpath->points.Get(GridVal::Index(cursor.GetVertex(p))); };
  EXPECT_EQ(at(0), (CVector3f{0, 10, 2}));
  EXPECT_EQ(at(3), (CVector3f{0, 10, 2}));
  EXPECT_EQ(at(4), (CVector3f{0, 10, 2}));
  EXPECT_EQ(at(2), (CVector3f{4, 14, 2}));
  // Frags only where the trimmer kept something: the loop.
  ASSERT_EQ(frags.GetCount(), 1);
  EXPECT_EQ(Frag(frags[0])->subpathIndex, 2);
}
