/*
 * Checks how WeaveHorizStockModel and DropCutterOnHorizStockModelGrid route a stock model through
 * its levels, its own toolbox set or its grid. The recording model overrides the virtual calls and
 * logs them by name, while the fake weave and drop log what reaches them from the walked set. The
 * tests compare these logs, so no contact geometry is computed.
 */
#include <gtest/gtest.h>

#include "Machining/Weave/HorizStockModelToolBox.h"
#include "Runtime/NumericHelpers.h"
#include "Machining/ToolBoxFixtures.h"

using namespace toolbox_test;

namespace {

// Records what the wrappers ask of the model.
class RecordingModel : public EvaToolBoxHorizStockModel {
public:
  RecordingModel() : EvaToolBoxHorizStockModel(nullptr, CEntityKey(), 0) {}
  void WeaveLevels(CHorizStockWeave&, bool noGrid) override { calls.push_back(noGrid ? "levels-nogrid" : "levels"); }
  void AddLevelsToWeave(CHorizStockWeave&, std::span<const CLevelRadius> pairs) override {
    calls.push_back("add");
    // The span only views the caller's storage, so the pairs are copied to stay readable after the
    // call; a later call replaces them.
    added.assign(pairs.begin(), pairs.end());
  }
  void DropOnGrid(CHorizStockDrop&, bool) override { calls.push_back("grid"); }
  void DropOnLevels(CHorizStockDrop&) override { calls.push_back("drop-levels"); }
  std::vector<std::string> calls;
  std::vector<CLevelRadius> added;
};

struct FakeWeave : Recorder<ToolBoxArcRule::Split>, CHorizStockWeave {
  CCutterShape cutter{5.0, 1.0};
  double zLevel = 0.0;
  const CCutterShape& WeaveCutter() const override { return cutter; }
  double WeaveZLevel() const override { return zLevel; }
};

struct FakeDrop : Recorder<ToolBoxArcRule::Split>, CHorizStockDrop {};

TEST(HorizStockModel, LevelsReachTheWeaveDirectlyWithoutRotation) {
  RecordingModel model;
  EXPECT_EQ(model.zOrder, 1);
  model.levels = {20.0, 12.0, 11.0, 10.5, 4.0, -3.0};
  FakeWeave weave;
  weave.zLevel = 1.0;
  WeaveHorizStockModel(weave, model);
  ASSERT_EQ(model.calls, std::vector<std::string>{"add"});
  // Down to the weave's level; levels whose radius equals the previous one replace it.
  ASSERT_EQ(model.added.size(), 1u);
  // Level 4 stands 3 above the weave's 1, past the corner radius of 1, so it gets the full radius
  // 5, as do 20 to 10.5 before it; -3 lies below the weave.
  EXPECT_EQ(model.added[0].level, 4.0f);
  EXPECT_EQ(model.added[0].radius, 5.0);
  model.calls.clear();
  // Above the highest level, 20, no pair is left, and the model is not called even with an empty
  // span.
  weave.zLevel = 100.0;
  WeaveHorizStockModel(weave, model);
  EXPECT_TRUE(model.calls.empty());
}

TEST(HorizStockModel, RotatedModelIsWalkedThenItsLevels) {
  RecordingModel model;
  model.rotation = CQuaternion(CVector3d(1, 0, 0), kHalfPi);
  RawPaths paths;
  paths.AddChain({{0, 0, 0}, {1, 0, 0}});
  auto own = paths.MakeSet();
  // The model only borrows the set, so own must outlive the call below.
  model.toolBoxSet = own.get();
  FakeWeave weave;
  WeaveHorizStockModel(weave, model);
  EXPECT_EQ(weave.calls.size(), 1u);
  EXPECT_EQ(model.calls, std::vector<std::string>{"levels-nogrid"});
}

TEST(HorizStockModel, DropWalksTheOwnSetWithVerticesOrGoesThroughTheGrid) {
  RecordingModel model;
  std::vector<std::unique_ptr<ListedFrag>> frags;
  auto frag = std::make_unique<EvaToolBoxFrags>(nullptr, CEntityKey(), 0);
  frag->frags.push_back(std::make_unique<ListedFrag>());
  static_cast<ListedFrag&>(*frag->frags[0]).moves = {ListedFrag::Straight({0, 0, 0}, {1, 0, 0})};
  model.toolBoxSet = frag.get();
  FakeDrop drop;
  DropCutterOnHorizStockModelGrid(drop, model);
  // No grid: the traversal with the vertex pass, then the levels.
  ASSERT_EQ(drop.calls.size(), 3u);
  EXPECT_EQ(drop.calls[0].op, "vertex");
  EXPECT_EQ(drop.calls[2].op, "segment");
  EXPECT_EQ(model.calls, std::vector<std::string>{"drop-levels"});
  // This flag alone moves the second drop from the walk to the grid; the levels follow either way.
  frag->built = true;
  model.calls.clear();
  DropCutterOnHorizStockModelGrid(drop, model);
  EXPECT_EQ(model.calls, (std::vector<std::string>{"grid", "drop-levels"}));
}

}  // namespace
