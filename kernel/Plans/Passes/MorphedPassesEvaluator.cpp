/*
 * Runs the morphed passes plan: it checks the settings, opens the drive boundaries, and passes
 * them through the graph, the chains and the pass maker in that order. BuildPasses drives this; it
 * fills graph_ and records_ and leaves the trimmed polylines in the inherited grid_. joinFrom_
 * carries the index of the newest line from the trimming callback to JoinSegmentGaps.
 * LinkGroupOutputs works from records_, so it has nothing to link until BuildPasses has run.
 */
#include "Plans/Passes/MorphedPassesEvaluator.h"

#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Plans/Passes/GridPassesPlanEntities.h"
#include "Plans/Passes/MorphedPassesSeam.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Runtime/Ids.h"

EvaMorphedPassesPlan::~EvaMorphedPassesPlan() = default;

// Throws BadInputData for a stepover or tolerance that is not above zero. The tests read !(x > 0)
// rather than x <= 0 so that a NaN is refused as well.
MorphPassSettings EvaMorphedPassesPlan::ReadSettings() {
  MorphPassSettings settings;
  settings.stepover = ReadReal(ParameterId::MachStepover);
  settings.spiralLinearisationTolerance = ReadReal(ParameterId::SpiralLinearisationTolerance);
  settings.thinSegmentLengthMin = ReadReal(ParameterId::ThinSegmentLengthMin);
  settings.longestSegment = MorphLongestSegment(ReadReal(ParameterId::ThinSegmentLengthMax));
  // The pass count divides by the stepover and arcs are cut to the tolerance: neither can be 0 or less.
  if (!(settings.stepover > 0.0) || !(settings.spiralLinearisationTolerance > 0.0))
    ThrowAtSourceLocation(__FILE__, __LINE__, MessageId::BadInputData);
  return settings;
}

// Follows a chain of keys: the plan gives the collection, each member is a frag, and the frag's
// sourceKey names the boundary. The boundary holders go to the caller still open; the frag holder
// closes after each member.
void EvaMorphedPassesPlan::ReadDriveBoundaries(std::vector<BoundaryHolder>& holders) {
  CEntityDatabase* database = GetDatabase();
  CEntityKey collectionKey;
  {
    const CEntityHolderR<CPlanBase> plan(database, ReadPlanKey(ParameterId::DriveBoundaries), true);
    collectionKey = plan->GetOutputKey(ParameterId::Boundaries);
  }
  const CEntityHolderR<CTessBoundaryCollection> collection(database, collectionKey, true);
  for (int i = 0; i < collection->members.GetCount(); ++i) {
    // A member that is not a frag is refused by the typed holder.
    CEntityKey source;
    {
      const CEntityHolderR<CToolpathFrag> frag(database, collection->members[i], true);
      source = frag->sourceKey;
    }
    holders.push_back(std::make_unique<CEntityHolderR<CTessBoundary>>(database, source, true));
    driveKeys_.push_back(source);
  }
}

void EvaMorphedPassesPlan::AddConnector(std::vector<BoundaryHolder>& holders, const CVector3f& a, const CVector3f& b,
                                        bool perpendicular) {
  CEntityDatabase* database = GetDatabase();
  // Declared outside the block because the key is still needed once the write holder has closed,
  // to mark the change and reopen the entity for reading.
  CEntityKey key;
  {
    CEntityHolderW<CTessBoundary> connector(database, key, CTessBoundary::kTypeNumber);
    MsArray store;
    store.Append(a);
    store.Append(b);
    GridC polyline;
    polyline.AppendContiguous(0);
    polyline.AppendContiguous(1);
    const CGridCView view = polyline.View();
    connector->SetGeometry(store.View(), &view, 1);
    connector->perpendicular = perpendicular;
    UpdateBoundaryBox(*connector);
  }
  database->MarkEntityChanged(key);
  holders.push_back(std::make_unique<CEntityHolderR<CTessBoundary>>(database, key, true));
  driveKeys_.push_back(key);
}

void EvaMorphedPassesPlan::AddConnectors(std::vector<BoundaryHolder>& holders) {
  if (holders.size() != 2) return;
  const MorphBoundary first = ReadMorphBoundary(*holders[0]->get()), second = ReadMorphBoundary(*holders[1]->get());
  // Boundaries of different types, or a ring and an open curve, get no connector and go into the
  // graph as they are.
  if (first.perpendicular != second.perpendicular || first.closed != second.closed) return;
  if (first.Count() == 0 || second.Count() == 0) return;
  const auto point = [](const MorphBoundary& b, int p) {
    return b.store.Get(GridVal::Index(b.words[static_cast<std::size_t>(p)]));
  };
  const auto [g, e] = first.closed ? FindRingSeam(first, second) : std::pair<int, int>{0, 0};
  // Connectors take the opposite type to the boundaries they join. With one type throughout,
  // ValidatePatch would turn the face down.
  const bool type = !first.perpendicular;
  // Connector ends are copied from boundary vertices, so their coordinates match exactly and the
  // graph finds a shared point there. Two rings get this one connector at the seam; two open
  // curves get this one from start to start and the next from end to end.
  AddConnector(holders, point(first, g), point(second, e), type);
  if (!first.closed) AddConnector(holders, point(first, first.Count() - 1), point(second, second.Count() - 1), type);
}

void EvaMorphedPassesPlan::BuildPasses() {
  const MorphPassSettings settings = ReadSettings();
  // Has to outlive boundaries: ReadMorphBoundary takes views of the entities that these holders
  // keep open.
  std::vector<BoundaryHolder> holders;
  ReadDriveBoundaries(holders);
  AddConnectors(holders);
  std::vector<MorphBoundary> boundaries;
  for (const BoundaryHolder& holder : holders) boundaries.push_back(ReadMorphBoundary(*holder->get()));

  graph_ = MorphGraph();
  graph_.BuildBoundaryGraph(boundaries);
  graph_.FindPatches(boundaries);
  std::vector<MorphChain> chains = BuildChains(graph_, settings);
  const std::vector<MorphComponent> components = GroupChains(chains);

  GridLineStore store;
  GridSegments segments;
  records_.clear();
  MorphPassMaker maker(
      graph_, boundaries, store,
      [&](GridLineStore& lines) {
        // The maker has just appended the pass to be trimmed, so it is the last line. The index is
        // set before clipping so that JoinSegmentGaps looks at this line and leaves earlier passes
        // alone. The result tells the maker whether any of the pass is left.
        joinFrom_ = lines.lines.size() - 1;
        ClipLinesToBoundaries(segments, lines, joinFrom_);
        return !segments.back().empty();
      },
      records_);
  for (const MorphComponent& component : components)
    for (int chain : component.order) maker.GeneratePasses(chains, chain);
  SegmentsToPolylines(segments, store, grid_);
  CollectNeighbourLists(records_, chains);
}

void EvaMorphedPassesPlan::JoinSegmentGaps(GridSegments& segments, const GridLineStore& store, double maxGap) {
  ::JoinSegmentGaps(segments, store, maxGap, joinFrom_);
}

// Group numbers index records_ and groupToolpaths alike. Group 0 has no earlier pass to link to.
// For group 3 with before = {2, 4}, only 2 is linked here, and only if its toolpath key is not
// null.
void EvaMorphedPassesPlan::LinkGroupOutputs(std::size_t group) {
  const std::size_t r = group;
  if (r == 0 || r >= records_.size() || r >= groupToolpaths.size()) return;
  const CEntityKey& pass = groupToolpaths[r];
  if (pass.IsNull()) return;
  const auto stored = [&](int a) { return groupToolpaths[static_cast<std::size_t>(a)]; };
  // Pairs with a later pass are recorded when that pass is stored.
  for (int a : records_[r].before)
    if (a >= 0 && static_cast<std::size_t>(a) < r && !stored(a).IsNull()) AddPassPrecedence(stored(a), pass);
  for (int b : records_[r].after)
    if (b >= 0 && static_cast<std::size_t>(b) < r && !stored(b).IsNull()) AddPassPrecedence(pass, stored(b));
}

void RegisterMorphedPassesEvaluator() {
  RegisterPlanEvaluatorClass<EvaMorphedPassesPlan>(CMorphedPassesPlan::kTypeNumber);
}
