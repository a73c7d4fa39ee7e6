#pragma once
// The horizontal stock model as a tool box: a frag set of level toolpaths with its own tool box set, a
// rotation and its levels (highest first). The weave and the drop cutter bring it in through the wrappers
// below; what they do with its levels (the level walks, the scratch weaves) they provide through the
// model's operations.

#include <span>
#include <vector>

#include "Geometry/Box3f.h"
#include "Geometry/CutterShape.h"
#include "Geometry/Quaternion.h"
#include "Machining/ToolBoxFrags.h"
#include "Machining/ToolBoxTraversal.h"

// What the model reads of the weave it feeds.
class CHorizStockWeave {
public:
  virtual ~CHorizStockWeave() = default;
  virtual const CCutterShape& WeaveCutter() const = 0;
  virtual double WeaveZLevel() const = 0;
};

// The drop cutter query as the model's level search sees it.
class CHorizStockDrop {
public:
  virtual ~CHorizStockDrop() = default;
};

// One level of the model with the cutter radius at its height above the weave.
struct CLevelRadius {
  float level = 0.0f;
  double radius = 0.0;
};

class EvaToolBoxHorizStockModel : public EvaToolBoxFrags {
public:
  EvaToolBoxHorizStockModel(CEntityDatabase* database, const CEntityKey& key, int depth)
      : EvaToolBoxFrags(database, key, depth) {
    zOrder = 1;
  }

  // The weave's part: the levels after a rotated traversal; the levels laid directly into the weave.
  virtual void WeaveLevels(CHorizStockWeave& weave, bool noGrid) = 0;
  virtual void AddLevelsToWeave(CHorizStockWeave& weave, std::span<const CLevelRadius> levels) = 0;
  // The drop cutter's part: the grid cells near the tool, and the level search.
  virtual void DropOnGrid(CHorizStockDrop& query, bool withVertices) = 0;
  virtual void DropOnLevels(CHorizStockDrop& query) = 0;

  ToolBoxSet* toolBoxSet = nullptr;  // its own tool box set
  CQuaternion rotation;
  std::vector<double> levels;  // highest first
};

// The model into a weave: rotated, by a traversal of its own set and then its levels; otherwise its levels
// directly, each with the cutter's radius at its height, down to the weave's level.
template <class Weave>
  requires ToolBoxVisitor<Weave> && std::derived_from<Weave, CHorizStockWeave>
void WeaveHorizStockModel(Weave& weave, EvaToolBoxHorizStockModel& model) {
  if (!model.rotation.IsIdentity()) {
    if (model.toolBoxSet) TraverseToolBoxSet(weave, model.toolBoxSet, -1, model.rotation, false);
    model.WeaveLevels(weave, !model.toolBoxSet || !model.toolBoxSet->built);
    return;
  }
  std::vector<CLevelRadius> pairs;
  const double z = weave.WeaveZLevel();
  for (const double level : model.levels) {
    if (level < z) break;
    const double radius = weave.WeaveCutter().RadiusAtHeight(level - z, -1);
    if (!pairs.empty() && pairs.back().radius == radius) pairs.pop_back();
    pairs.push_back({static_cast<float>(level), radius});
  }
  if (!pairs.empty()) model.AddLevelsToWeave(weave, pairs);
}

// The model under the drop cutter: its own set with the vertex pass, then the level search.
template <class Query>
  requires ToolBoxVisitor<Query> && std::derived_from<Query, CHorizStockDrop>
void DropCutterOnHorizStockModel(Query& query, EvaToolBoxHorizStockModel& model) {
  if (model.toolBoxSet) TraverseToolBoxSet(query, model.toolBoxSet, -1, model.rotation, true);
  model.DropOnLevels(query);
}

// Through the grid when the model has one.
template <class Query>
  requires ToolBoxVisitor<Query> && std::derived_from<Query, CHorizStockDrop>
void DropCutterOnHorizStockModelGrid(Query& query, EvaToolBoxHorizStockModel& model) {
  if (model.toolBoxSet && model.toolBoxSet->built) {
    model.DropOnGrid(query, true);
    model.DropOnLevels(query);
    return;
  }
  DropCutterOnHorizStockModel(query, model);
}

template <class Query>
  requires std::derived_from<Query, CHorizStockDrop>
void DropCutterOnHorizStockLevels(Query& query, EvaToolBoxHorizStockModel& model) {
  model.DropOnLevels(query);
}

// The weave over any tool box set.
template <class Weave>
  requires ToolBoxVisitor<Weave>
void WeaveToolBoxSet(Weave& weave, ToolBoxSet* set, int index) {
  TraverseToolBoxSet(weave, set, index, CQuaternion(), false);
}
