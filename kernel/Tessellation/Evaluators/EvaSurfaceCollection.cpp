/*
 * Builds one child area per collection member and runs preparation, edge tables and smoothing over
 * them in member order. The machining constructor fills the area list that the other methods loop
 * over. The display constructor leaves that list empty, so here those loops do nothing.
 */
#include "Tessellation/Evaluators/EvaSurfaceCollection.h"

#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"

namespace {
constexpr std::int32_t kStockModelType = 5105;
constexpr std::int32_t kToolpathFragmentType = 5087;
}

EvaSurfaceCollection::EvaSurfaceCollection(CEntityDatabase* database, const CEntityKey& key,
                                           const CQuaternion& rotation, int depth)
    : EvaTessArea(database, key, rotation, depth) {
  const auto* collection = dynamic_cast<const CTessCollection*>(Entity());
  // An entity of another type leaves both lists empty, and the later loops then have nothing to
  // do.
  if (!collection) return;
  for (int i = 0; i < collection->members.GetCount(); ++i) {
    const CEntityKey member = collection->members[i];
    if (database && database->GetEntityTypeNumber(member) == kToolpathFragmentType) {
      fragmentKeys_.Append(member);
      continue;
    }
    EvaBase* made = CreateTessEvaluator(database, member, rotation, depth);
    auto* area = dynamic_cast<EvaTessArea*>(made);
    // A null result from the factory also lands here, since the cast of null is null and deleting
    // null does nothing.
    if (!area) {
      // Members that are no triangle areas take no part in the machining model.
      delete made;
      continue;
    }
    // This plain pointer sits beside the holder passed to AddChild; nothing in this class deletes
    // it.
    areas_.push_back(area);
    AddChild(EvaluatorHolder<EvaTessBase>(area), EntityList(false));
  }
}

EvaSurfaceCollection::EvaSurfaceCollection(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                           int transparentDrawType, int depth, bool releaseEntity)
    : EvaTessArea(database, key, drawType, transparentDrawType, depth, releaseEntity) {}

void EvaSurfaceCollection::Prepare() {
  for (EvaTessArea* area : areas_) area->Prepare();
}

std::size_t EvaSurfaceCollection::BuildEdgeTables(bool force, CProgressScope& progress, int threads) {
  std::size_t total = 0;
  // With no areas n is 0, but the loop that divides by it never runs. Four areas report 0, 0.25,
  // 0.5 and 0.75.
  const auto n = static_cast<float>(areas_.size());
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    progress.SetProgress(static_cast<float>(i) / n);
    EvaTessArea* area = areas_[i];
    if (!force && area->GetEntityType() == kStockModelType && area->Rotation().IsIdentity()) continue;
    total += area->BuildEdgeTable(threads);
  }
  return total;
}

void EvaSurfaceCollection::SmoothAreas(const CCutterShape& cutter, const CSmoothingParameters& parameters,
                                       CProgressScope& progress) {
  // Stored first, because the areas are handed these members and not the caller's arguments.
  cutter_ = cutter;
  parameters_ = parameters;
  const auto n = static_cast<float>(areas_.size());
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    progress.SetProgress(static_cast<float>(i) / n);
    areas_[i]->SmoothOffset(cutter_, parameters_);
  }
}
