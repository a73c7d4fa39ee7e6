/*
 * Builds one evaluator per toolpath key, records each level's height with the height that follows
 * it, and answers lookups by key. Keys, waterline keys, evaluators and heights are filled in the
 * same pass and share positions, so an index found in either key list selects the evaluator
 * directly. The level pairs need a second pass because they fall back on the top Z, which is
 * settled only after the last level has been read.
 */
#include "Machining/CutterQueries/AreaClearToolpathSet.h"

#include <algorithm>

#include "Evaluator/TessEvaluatorFactory.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

int PositionOf(const EntityList& list, CEntityKey key) {
  const auto& elements = list.Elements();
  if (list.IsSorted()) {
    const auto it = std::lower_bound(elements.begin(), elements.end(), key);
    return it != elements.end() && *it == key ? static_cast<int>(it - elements.begin()) : -1;
  }
  const auto it = std::find(elements.begin(), elements.end(), key);
  return it != elements.end() ? static_cast<int>(it - elements.begin()) : -1;
}

// The Z of a level: the height of its planar point store.
float LevelZ(const CTessToolpathHorizontalArea& toolpath) { return static_cast<float>(toolpath.points.offset); }

// Probes of the corner clearances come this close to the level's outlines.
constexpr float kCornerProbeTolerance = 0.012f;

}  // namespace

CAreaClearToolpathSet::CAreaClearToolpathSet(CEntityDatabase* database, const EntityList& toolpathKeys,
                                             const EvaFragAdjacency* adjacency, double clearance) {
  std::vector<float> levels;
  for (int i = 0; i < toolpathKeys.GetCount(); ++i) {
    const CEntityKey key = toolpathKeys[i];
    keys.Add(key);
    {
      const CTypedDtbObjectPtrR<CTessToolpathHorizontalArea> toolpath(database, key, true);
      waterlineKeys.Add(toolpath->regionKey);
    }
    EvaluatorHolder<EvaTessToolpathAreaClear> holder;
    holder.Assign(CreateTessEvaluator(database, key, CQuaternion(), 0));
    evaluators.push_back(holder);
    EvaTessToolpathAreaClear& evaluator = *holder;
    evaluator.tolerance = kCornerProbeTolerance;
    evaluator.tagged = true;
    evaluator.BuildBoxes(nullptr, true, -1.0f, 1.0f);
    evaluator.ComputeCorners(clearance);
    const float z = evaluator.horizontalArea ? LevelZ(*evaluator.horizontalArea) : 0.0f;
    levels.push_back(z);
    // The first level sets the top unconditionally; otherwise levels at -8 and -5 would leave it
    // at its initial 0 instead of -5.
    if (i == 0 || z > topZ) topZ = z;
  }
  for (int i = 0; i < keys.GetCount(); ++i) {
    // The type and the adjacency are looked up under the waterline key when the toolpath has one,
    // and under its own key otherwise.
    const CEntityKey k = waterlineKeys[i].IsNull() ? keys[i] : waterlineKeys[i];
    const std::int32_t type = database->GetEntityTypeNumber(k);
    if (type != ToolpathType::AreaClear && type != ToolpathType::CoreRoughing) continue;
    const EntityList after = adjacency ? adjacency->AfterKeys(k) : EntityList(false);
    float nextZ = topZ;
    if (after.GetCount() > 0) {
      const CTypedDtbObjectPtrR<CTessToolpathAreaClear> next(database, after[0], true);
      nextZ = LevelZ(*next);
    }
    levelPairs.push_back({levels[static_cast<std::size_t>(i)], nextZ});
  }
}

EvaTessToolpathAreaClear* CAreaClearToolpathSet::Find(CEntityKey key) {
  // A miss is remembered too, as index -1. The null test forces a search before anything has been
  // looked up, when foundIndex is 0 without standing for an answer.
  if (foundKey.IsNull() || foundKey != key) {
    foundIndex = PositionOf(keys, key);
    if (foundIndex < 0) foundIndex = PositionOf(waterlineKeys, key);
    foundKey = key;
  }
  if (foundIndex < 0 || foundIndex >= static_cast<int>(evaluators.size())) return nullptr;
  return evaluators[static_cast<std::size_t>(foundIndex)].get();
}
