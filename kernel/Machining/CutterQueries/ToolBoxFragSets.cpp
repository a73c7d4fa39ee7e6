/*
 * Builds tool box sets from stored toolpath entities and registers those builders by entity type.
 * A collection or a key list becomes a row of frags, each holding its own toolpath evaluator, and
 * a walker gets a new iterator over that evaluator from OpenMoves. Waterline and Z-profile sets
 * hold pointers to the mill toolpath records instead of frags. The builders also set the box,
 * cutter and flags of the set, and lookups by type find them once RegisterToolBoxFragEvaluators
 * has run.
 */
#include "Machining/CutterQueries/ToolBoxFragSets.h"

#include <vector>

#include "Database/TessBoundaryCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/CutterProfile.h"
#include "Machining/CutterQueries/ToolBoxEvaluators.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Runtime/Exceptions.h"
#include "Runtime/StopPoll.h"

namespace {

// Adapts a ToolpathMoveIterator to the walk interface. The iterator is a member, so two walks over
// the same frag advance independently.
class ToolpathToolBoxWalk final : public CToolBoxMoveWalk {
public:
  ToolpathToolBoxWalk(const EvaToolpathFrag& frag, bool againstDirection) { it_.Open(frag, againstDirection); }
  const FragMove& CurrentMove() const override { return it_.CurrentMove(); }
  bool Next() override { return it_.Next(); }
  CMsArrayView PointStore() const override { return it_.PointStore(); }
  bool ReturnsToStart() const override { return it_.ReturnsToStart(); }
  int CurrentIndex() const override { return it_.GetCurrentIndex(); }
  void SetHeight(double z) override { it_.SetFixedZ(z); }

private:
  ToolpathMoveIterator it_;
};

EvaluatorHolder<EvaToolpathFrag> FragEvaluator(CEntityDatabase* database, CEntityKey key, const CQuaternion& rotation,
                                               int depth) {
  EvaluatorHolder<EvaToolpathFrag> evaluator;
  evaluator.Assign(CreateTessEvaluator(database, key, rotation, depth));
  return evaluator;
}

// Shared by the frag and boundary builders, which differ in the set type and in elementFlag. The
// unique_ptr owns the set throughout, so an exception from the type check or from a member frees
// the frags made so far.
template <class Set>
std::unique_ptr<Set> OfCollection(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation,
                                  int depth) {
  auto set = std::make_unique<Set>(database, key, depth);
  const auto* collection = dynamic_cast<const CTessBoundaryCollection*>(set->Entity());
  // A failed cast gives null, so a key of another type raises here before any member is opened.
  if (!collection) ThrowAtSourceLocation("Templates\\TypedDtbObjectPtrR", 110, MessageId::RecordNotOfTheExpectedType);
  set->collection = collection;
  // The collection's own box is taken over; the member loop does not grow it, unlike the fill from
  // a list.
  set->box = collection->Box();
  for (CEntityKey member : collection->members) {
    PollStop();
    set->frags.push_back(std::make_unique<ToolpathToolBoxFrag>(FragEvaluator(database, member, rotation, depth)));
  }
  set->cutter = ToolBoxCutterOfTool(collection->toolData);
  set->elementFlag = false;
  return set;
}

}  // namespace

void FillToolBoxFragsFromList(EvaToolBoxFrags& set, CEntityDatabase* database, const EntityList& keys,
                              const CQuaternion& rotation) {
  // A linker's list holds every pass of the plan: tens of thousands of evaluators take most of a second.
  for (CEntityKey key : keys) {
    PollStop();
    auto frag = std::make_unique<ToolpathToolBoxFrag>(FragEvaluator(database, key, rotation, 0));
    // The box must be read before the move below, which leaves frag null.
    set.box.AddBox(frag->Box());
    set.frags.push_back(std::move(frag));
  }
}

std::unique_ptr<CToolBoxMoveWalk> ToolpathToolBoxFrag::OpenMoves(bool againstDirection) const {
  return std::make_unique<ToolpathToolBoxWalk>(*evaluator_, againstDirection);
}

CCutterShape ToolBoxCutterOfTool(const CToolpathToolData& tool) {
  if (tool.kind == ToolKind::None || tool.kind == ToolKind::Unset) return CCutterShape();
  const std::vector<double>& state = tool.fluteBodyState.Elements();
  // The body state is the first stored element cut to an integer, so 2.7 gives 2; an empty state
  // counts as 0.
  const std::int32_t bodyState = state.empty() ? 0 : static_cast<std::int32_t>(state.front());
  std::vector<CutterProfileSegment> profile;
  std::int32_t count = 0;
  // The shaft is passed as a radius but the shank is stored as a diameter, so it is halved here: a
  // 12 mm shank goes in as 6.
  BuildCutterProfile(profile, count, tool.shaftRadius, tool.cornerRadius, tool.taperAngle, tool.fluteLength,
                     tool.shankDiameter / 2.0, bodyState, tool.bodyLength, tool.shaftProfile);
  return CCutterShape::ConstructWithProfile(tool.shaftRadius, tool.cornerRadius, profile, count, bodyState);
}

std::unique_ptr<EvaToolBoxFrags> CreateToolBoxFragsOfCollection(CEntityDatabase* database, const CEntityKey& key,
                                                                const CQuaternion& rotation, int depth) {
  return OfCollection<EvaToolBoxFrags>(database, key, rotation, depth);
}

std::unique_ptr<EvaToolBoxBoundaries> CreateToolBoxBoundariesOfCollection(CEntityDatabase* database,
                                                                          const CEntityKey& key,
                                                                          const CQuaternion& rotation, int depth) {
  auto set = OfCollection<EvaToolBoxBoundaries>(database, key, rotation, depth);
  // Must follow OfCollection, which clears the flag for both set types.
  set->elementFlag = true;
  return set;
}

std::unique_ptr<EvaToolBoxFrags> CreateToolBoxFragsOfList(CEntityDatabase* database, const EntityList& keys,
                                                          const CQuaternion& rotation) {
  // A list has no single entity behind it, so the set gets a null database and an empty key; the
  // real database goes to the fill, which opens the frags.
  auto set = std::make_unique<EvaToolBoxFrags>(nullptr, CEntityKey(), 0);
  FillToolBoxFragsFromList(*set, database, keys, rotation);
  return set;
}

std::unique_ptr<EvaToolBoxBoundaries> CreateToolBoxBoundariesOfList(CEntityDatabase* database, const EntityList& keys,
                                                                    double offset, const CCutterShape& cutter,
                                                                    bool tagged, bool takeAllMoves) {
  auto set = std::make_unique<EvaToolBoxBoundaries>(nullptr, CEntityKey(), 0);
  // The fill touches just the frags and the box, so the settings below can follow it. It uses the
  // default rotation.
  FillToolBoxFragsFromList(*set, database, keys, CQuaternion());
  set->zOffset = offset;
  set->cutter = cutter;
  set->tagged = tagged;
  set->takeAllMoves = takeAllMoves;
  set->elementFlag = true;
  return set;
}

std::unique_ptr<EvaToolBoxWaterlineArea> CreateToolBoxWaterlineArea(CEntityDatabase* database, const CEntityKey& key,
                                                                    int depth) {
  auto set = std::make_unique<EvaToolBoxWaterlineArea>(database, key, depth);
  // When the entity is no mill toolpath, the set is still returned, with linear and box as its
  // constructor left them.
  if (const auto* mill = dynamic_cast<const CTessToolpathMill*>(set->Entity())) {
    set->linear = mill;
    set->box = mill->box;
  }
  return set;
}

// Holds the toolpath records themselves and opens no frag evaluators. The flag horizontalAreas
// decides whether linears or entries is filled; the other list stays as constructed.
std::unique_ptr<EvaToolBoxTotalProfileArea> CreateToolBoxTotalProfileArea(CEntityDatabase* database,
                                                                          const EntityList& keys, double height,
                                                                          bool horizontalAreas) {
  auto set = std::make_unique<EvaToolBoxTotalProfileArea>(nullptr, CEntityKey(), 0);
  set->keys = keys;
  set->height = height;
  set->profilesTagged = horizontalAreas;
  set->takeAllMoves = false;
  for (CEntityKey key : keys) {
    if (key.IsNull()) continue;
    CEntityHolderR<CTessToolpathMill> holder(database, key, true);
    const CTessToolpathMill* toolpath = holder.get();
    // The box grows by this toolpath even when the cast below gives null.
    set->box.AddBox(toolpath->box);
    // A mill toolpath that is no horizontal area adds a null here, so linears has one slot for
    // each key that is not null and its readers must expect null slots.
    if (horizontalAreas) set->linears.push_back(dynamic_cast<const CTessToolpathHorizontalArea*>(toolpath));
    else set->entries.push_back(toolpath);
    // The set keeps the holder next to the raw pointer taken from it, so that read access to the
    // record lasts as long as the set.
    set->holders.push_back(std::move(holder));
  }
  return set;
}

// Fills two registries with the same builders. The tool box lambdas capture nothing because
// ToolBoxEvaluatorFactory is a plain function pointer, which a capturing lambda cannot convert to.
void RegisterToolBoxFragEvaluators() {
  RegisterTessEvaluator(CollectionType::Boundary,
                        [](CEntityDatabase* db, const CEntityKey& key, const CQuaternion& r, int depth) -> EvaBase* {
                          // The release gives up ownership with the raw pointer, so whoever
                          // receives the EvaBase must delete it.
                          return CreateToolBoxBoundariesOfCollection(db, key, r, depth).release();
                        });
  for (std::int32_t type : {CollectionType::Toolpath, CollectionType::MachiningPasses})
    RegisterTessEvaluator(type, [](CEntityDatabase* db, const CEntityKey& key, const CQuaternion& r, int depth) -> EvaBase* {
      return CreateToolBoxFragsOfCollection(db, key, r, depth).release();
    });
  RegisterTessEvaluator(ToolpathType::Waterline,
                        [](CEntityDatabase* db, const CEntityKey& key, const CQuaternion&, int depth) -> EvaBase* {
                          return CreateToolBoxWaterlineArea(db, key, depth).release();
                        });
  // The tool box registry passes no rotation or depth, so these builders run with the default
  // rotation and depth 0.
  RegisterToolBoxEvaluator(CollectionType::Boundary, [](CEntityDatabase* db, CEntityKey key) -> std::unique_ptr<ToolBoxSet> {
    return CreateToolBoxBoundariesOfCollection(db, key, CQuaternion(), 0);
  });
  for (std::int32_t type : {CollectionType::Toolpath, CollectionType::MachiningPasses})
    RegisterToolBoxEvaluator(type, [](CEntityDatabase* db, CEntityKey key) -> std::unique_ptr<ToolBoxSet> {
      return CreateToolBoxFragsOfCollection(db, key, CQuaternion(), 0);
    });
  RegisterToolBoxEvaluator(ToolpathType::Waterline, [](CEntityDatabase* db, CEntityKey key) -> std::unique_ptr<ToolBoxSet> {
    return CreateToolBoxWaterlineArea(db, key, 0);
  });
}
