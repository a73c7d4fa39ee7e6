#pragma once
// Tool box sets over stored entities: the frags of a boundary, toolpath or machining passes collection or of a
// list of frag keys, the polylines of a waterline toolpath, and the toolpaths of every level of a Z-profile.
// Each frag is walked through its own evaluator and move iterator.

#include <memory>

#include "Database/Lists.h"
#include "Database/ToolpathToolData.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/Curves/CutterShape.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/CutterQueries/ToolBoxAreaSets.h"
#include "Machining/CutterQueries/ToolBoxFrags.h"

// A frag as the tool box walkers read it.
class ToolpathToolBoxFrag final : public CToolBoxFrag {
public:
  explicit ToolpathToolBoxFrag(const EvaluatorHolder<EvaToolpathFrag>& evaluator) : evaluator_(evaluator) {}
  CBox3f Box() const override { return evaluator_->Frag().box; }
  bool HasLevel() const override { return evaluator_->IsFlatKind(); }
  double Level() const override { return evaluator_->LevelZ(); }
  std::unique_ptr<CToolBoxMoveWalk> OpenMoves(bool againstDirection) const override;
  const EvaToolpathFrag& Evaluator() const { return *evaluator_; }

private:
  EvaluatorHolder<EvaToolpathFrag> evaluator_;
};

// Over a collection entity (5103, 5104, 5108): one frag per member, the collection's box, and the cutter of
// its tool when the tool is known. Boundaries walk with the element flag set.
std::unique_ptr<EvaToolBoxFrags> CreateToolBoxFragsOfCollection(CEntityDatabase* database, const CEntityKey& key,
                                                                const CQuaternion& rotation, int depth);
std::unique_ptr<EvaToolBoxBoundaries> CreateToolBoxBoundariesOfCollection(CEntityDatabase* database,
                                                                          const CEntityKey& key,
                                                                          const CQuaternion& rotation, int depth);
// Appends one frag per key, in order; the set's box grows by each frag's box.
void FillToolBoxFragsFromList(EvaToolBoxFrags& set, CEntityDatabase* database, const EntityList& keys,
                              const CQuaternion& rotation);
// Over a list of frag keys; the box grows by each frag's box.
std::unique_ptr<EvaToolBoxFrags> CreateToolBoxFragsOfList(CEntityDatabase* database, const EntityList& keys,
                                                          const CQuaternion& rotation = CQuaternion());
std::unique_ptr<EvaToolBoxBoundaries> CreateToolBoxBoundariesOfList(CEntityDatabase* database, const EntityList& keys,
                                                                    double offset, const CCutterShape& cutter,
                                                                    bool tagged, bool takeAllMoves);
// Over a waterline toolpath (5115): every polyline of the toolpath.
std::unique_ptr<EvaToolBoxWaterlineArea> CreateToolBoxWaterlineArea(CEntityDatabase* database, const CEntityKey& key,
                                                                    int depth);
// Over the toolpaths of every level; zero keys are passed over, a key that is no mill toolpath raises 8026.
// With horizontalAreas only the region outlines (tags 30 and 31) of horizontal-area toolpaths count.
std::unique_ptr<EvaToolBoxTotalProfileArea> CreateToolBoxTotalProfileArea(CEntityDatabase* database,
                                                                          const EntityList& keys, double height,
                                                                          bool horizontalAreas);

// The cutter a collection's tool makes, or the empty shape for no tool or an unset one.
CCutterShape ToolBoxCutterOfTool(const CToolpathToolData& tool);

// The collection and waterline sets with the machining evaluator factory and the tool box registry.
void RegisterToolBoxFragEvaluators();
