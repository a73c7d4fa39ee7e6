/*
 * Slices the stock by choosing levels from the toolpaths' flat and raised heights, then working
 * through them from the lowest up. At each level a weave is filled with what the tools clear
 * there, inverted, and traced into closed loops. The boundary weave and the tool moves are
 * prepared once and reused for every level. The level list is consumed as the loop runs, and each
 * outline is stored at the height of the next level above the one it was computed for.
 */
#include "Plans/StockModel/Eva2DStockModelPlan.h"

#include <cmath>

#include "Database/EntityDatabase.h"
#include "Machining/CutterQueries/ToolBoxTraversal.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Weave/Weave.h"
#include "Plans/StockModel/StockSliceRegion.h"
#include "PlanFramework/PlanProgress.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Plans/StockModel/StockSliceVisitor.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/Ids.h"

Eva2DStockModelPlan::Eva2DStockModelPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record)
    : EvaStockModelPlanBase(database, key, record) {}

Eva2DStockModelPlan::~Eva2DStockModelPlan() = default;

// One visitor gathers heights across all sets, and its corner radius must be set before each
// traversal because the sets can have different cutters. The toolpath sets and the stock's height
// limits must be ready beforehand.
void Eva2DStockModelPlan::ComputeZLevels() {
  CStockSliceVisitor visitor(zLow, zHigh);
  for (EvaluatorHolder<ToolBoxSet>& set : toolpathSets) {
    visitor.cornerRadius = static_cast<float>(set->cutter.cornerRadius);
    TraverseToolBoxSet(visitor, set.get(), -1, CQuaternion(), false);
  }
  levels = ChooseStockLevels(visitor.flats, visitor.raised, zLow, zHigh,
                             static_cast<float>(ReadReal(ParameterId::StockModelMinZStep)),
                             static_cast<float>(ReadReal(ParameterId::StockModelMaxZStep)));
}

bool Eva2DStockModelPlan::Execute(CPlanProgress* progress) {
  {
    CProgressScope stage = CProgressScope::ConstructStage(*progress, MessageId::SetUpStage, 0.01f);
    if (!PrepareToolpathSets(stage)) return false;
  }
  // Having no stock region counts as success with no output; false is returned only when the
  // toolpath sets can't be prepared.
  if (!HasStockRegion()) return true;
  ComputeZLevels();
  // One more level goes below the lowest, so that the lowest chosen level also gets an outline
  // stored at its height. Levels 10, 6, 2 with a minimum step of 1 become 10, 6, 2, 1.
  if (!levels.empty()) levels.push_back(levels.back() - static_cast<float>(ReadReal(ParameterId::StockModelMinZStep)));
  if (levels.size() < 2) return true;

  builderParameters = ToolpathBuilderParameters{};
  builderParameters.thinningMode = 1;
  builderParameters.thinCurveTolerance = ReadReal(ParameterId::ThinCurveTolerance);
  builderParameters.cosAngleTolerance = std::cos(ReadAngle(ParameterId::ThinAngleTolerance));
  builderParameters.thinSegmentLengthMin = ReadReal(ParameterId::ThinSegmentLengthMin);
  builderParameters.segmentLengthMax = 0.0;
  builderParameters.straightLineEnable = 0;
  builderParameters.cosStraightLineAngle = std::cos(0.0001);

  const float resolution = static_cast<float>(ReadReal(ParameterId::MachWeaveResolution));
  CWeave region;
  region.ConstructOverBox(*boundaryEvaluator, 2.0f * resolution + 1.0f, resolution);
  region.FillFromToolBoxSet(*boundaryEvaluator, 0.0f, 0, false, nullptr);
  // `moves[k]` belongs to `toolpathSets[k]`; the fill below relies on the two lists keeping the
  // same order.
  std::vector<std::vector<CStockMove>> moves;
  for (EvaluatorHolder<ToolBoxSet>& set : toolpathSets) moves.push_back(CollectStockMoves(*set));

  CProgressScope stage = CProgressScope::ConstructStage(*progress, MessageId::MainStage, 0.9f);
  const float total = static_cast<float>(levels.size() - 1);
  CWeave level;
  // Sharing the region's setup puts both weaves on the same grid; the intervals are cleared and
  // refilled for each level.
  level.CopySetup(region);
  // Stops with one level left, since that one only supplies a height. With 10, 6, 2, 1 the passes
  // are 1 stored at 2, 2 stored at 6 and 6 stored at 10, and progress goes 1/3, 2/3, 1.
  while (levels.size() > 1) {
    const float h = levels.back();
    levels.pop_back();
    level.ClearIntervals();
    for (std::size_t k = 0; k < toolpathSets.size(); ++k)
      FillClearedRegion(level, region, moves[k], toolpathSets[k]->cutter, h);
    // The outlines are traced round the free part of a weave: the cleared region is made the free part.
    level.Invert(false);
    StoreRegions(level, levels.back(), stage);
    stage.SetProgress(1.0f - static_cast<float>(levels.size() - 1) / total);
  }
  return true;
}

// Traces the weave's outlines by following the links between crossing nodes. Ambiguous cells have
// to be resolved before the loops are collected, because collecting needs the finished links.
void Eva2DStockModelPlan::StoreRegions(CWeave& weave, double z, CProgressScope& progress) {
  std::vector<CWeaveNode> nodes;
  std::vector<std::int32_t> ambiguous;
  weave.BuildCrossingGraph(nodes, ambiguous, true);
  std::vector<CWeaveLinkPair> bridges;
  for (const std::int32_t first : ambiguous) weave.ResolveCell(nodes, first, bridges, nullptr, {}, false);
  std::vector<CWeaveLoopGroup> groups;
  weave.CollectLoops(groups, nodes);
  CEntityDatabase* database = GetDatabase();
  for (const CWeaveLoopGroup& group : groups) {
    // A fresh builder for each group makes each region a toolpath of its own, with all the group's
    // loops in it.
    ToolpathBuilder builder;
    builder.Setup(builderParameters, 0, static_cast<double>(0.0003f));
    builder.SetConstantZ(z);
    bool firstLoop = true;
    for (const auto& [loop, start] : group) {
      (void)loop;
      std::vector<CVector2f> points;
      std::int32_t k = start;
      // The links must form a ring back to `start`, which is the only exit; a node linked to
      // itself yields a single point.
      do {
        points.push_back(CWeaveNode::Point(nodes[static_cast<std::size_t>(k)], weave));
        k = nodes[static_cast<std::size_t>(k)].next;
      } while (k != start);
      const std::size_t n = points.size();
      builder.AddPoint(CVector3d(points[0].x, points[0].y, z), true, firstLoop ? 15 : 14, false);
      // Running to n inclusive wraps round to point 0 and closes the loop: points A, B, C give a
      // start at A and lines to B, C, A. The spike test is left out for i = n, so the closing line
      // is not skipped.
      for (std::size_t i = 1; i <= n; ++i) {
        const CVector2f& p = points[i % n];
        // An out-and-back spike: the node after this one lies where the one before it does.
        if (i < n && points[(i + 1) % n] == points[i - 1]) continue;
        builder.AddLineTo(CVector3d(p.x, p.y, z), true);
      }
      builder.EndProfile();
      firstLoop = false;
    }
    CEntityKey slice;
    EntityList frags;
    builder.StoreToolpath(slice, database, frags, ToolpathType::StockModelSlice, &progress, -1);
    // The slices' frags are what the output lists, as for every toolpath a collection holds.
    AddListToOutputCollection(ParameterId::Tessellations, frags);
  }
}
