// Storing the builder's profiles: thinned, converted, written into a new toolpath or boundary entity and cut
// into frags whose keys go back to the caller.

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Geometry/Polylines/RegionDiameter.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Toolpaths/ToolpathGeometry.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Toolpaths/ToolpathSurfaceTrim.h"
#include "Runtime/Ids.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

constexpr std::int32_t kBoundaryTag = 13;
constexpr int kRejectedBoundaryPositions = 3;

// These types keep the second set as region outlines and go through the region branch of
// WriteToolpathEntity; the others store the first set's polylines alone.
bool IsAreaStoreType(std::int32_t type) {
  return type == ToolpathType::AreaClear || type == ToolpathType::HorizontalArea || type == ToolpathType::CoreRoughing;
}

std::vector<CGridCView> ViewsOf(const std::vector<WorkGridC>& polylines) {
  std::vector<CGridCView> views;
  views.reserve(polylines.size());
  for (const WorkGridC& p : polylines) views.push_back(p.View());
  return views;
}

constexpr std::int32_t kMainRegionTag = 30;
constexpr std::int32_t kIslandRegionTag = 31;

using Pieces = std::vector<std::vector<PositionSpan>>;

// Trims the first-set polylines; a polyline that keeps nothing is emptied in place (with its second-set
// partner in an area store, where the region outlines always stay), so indices stay aligned.
Pieces TrimAgainstSurfaces(ToolpathSurfaceTrim& trimmer, const WorkMsArray& store, std::vector<WorkGridC>& first,
                           std::vector<WorkGridC>* second, double levelHeight, CProgressScope& scope,
                           float stageEnd) {
  // A trimmer that works by level has to know the height before TrimProfiles is called; both
  // callers pass the builder's plane offset.
  if (trimmer.TrimsPerLevel()) {
    CProgressScope stage = CProgressScope::ConstructStage(scope, MessageId::DunnoStage, 0.1f);
    trimmer.PrepareZLevel(levelHeight, stage);
  }
  Pieces pieces;
  {
    CProgressScope stage = CProgressScope::ConstructStage(scope, MessageId::TrimBySurfacesStage, stageEnd);
    pieces = trimmer.TrimProfiles(store.View(), ViewsOf(first), stage);
  }
  // A list the trimmer did not give keeps nothing of its polyline.
  pieces.resize(first.size());
  // The test comes before the decrement, so the unsigned index stops at 0: three polylines are
  // visited as 2, 1, 0.
  for (std::size_t i = first.size(); i-- > 0;) {
    if (!pieces[i].empty()) continue;
    const std::int32_t tag = first[i].tag;
    if (second && (tag == kMainRegionTag || tag == kIslandRegionTag)) continue;
    // Emptying instead of erasing keeps pieces[i], first[i] and second[i] on the same profile. The
    // first-set polyline loses its tag, the partner keeps its own, and a second list shorter than
    // the first is allowed.
    first[i] = WorkGridC(0);
    if (second && i < second->size()) (*second)[i] = WorkGridC((*second)[i].tag);
  }
  return pieces;
}

// Rebuilds an area store with only the points its polylines still use, renumbered in polyline order; a closed
// polyline gets its closing position back after its last point.
void CompactAreaStore(WorkMsArray& store, std::vector<WorkGridC>& first, std::vector<WorkGridC>& second) {
  WorkMsArray compacted;
  compacted.planar = store.planar, compacted.dirX = store.dirX, compacted.dirY = store.dirY;
  compacted.offset = store.offset;
  // Values per point: a planar store holds two, another three, so point 4 starts at value 8 or at
  // value 12.
  const std::size_t width = store.planar ? 2 : 3;
  const auto rebuild = [&](std::vector<WorkGridC>& polylines) {
    for (WorkGridC& polyline : polylines) {
      CGridCCursor cursor(polyline.View());
      WorkGridC rebuilt(polyline.tag);
      const auto append = [&rebuilt](CGridVal flags, std::int32_t index) {
        // Points are written in polyline order, so the first index and the count place every
        // position; only a position with flags needs a word, made of its flags and its number in
        // the polyline.
        if (rebuilt.count == 0) rebuilt.first = index;
        if (flags != 0) rebuilt.words.push_back(flags | static_cast<CGridVal>(rebuilt.count));
        ++rebuilt.count;
      };
      for (int i = 0; i < cursor.Count(); ++i) {
        const CGridVal w = cursor.GetVertex(i);
        // Each vertex gets a fresh point, so a point shared by two polylines is written twice.
        const std::size_t from = static_cast<std::size_t>(GridVal::Index(w)) * width;
        append(GridVal::Flags(w), compacted.Count());
        compacted.values.insert(compacted.values.end(), store.values.begin() + static_cast<std::ptrdiff_t>(from),
                                store.values.begin() + static_cast<std::ptrdiff_t>(from + width));
      }
      if (cursor.closed && cursor.Count() > 0) {
        // The closing position repeats the flags of vertex 0 and adds no values: a closed polyline
        // of 4 vertices ends with 4 points and a count of 5. The index passed here goes unused,
        // since the count is already above zero.
        append(GridVal::Flags(cursor.GetVertex(0)), compacted.Count());
        rebuilt.closed = true;
      }
      polyline = std::move(rebuilt);
    }
  };
  rebuild(first);
  rebuild(second);
  store = std::move(compacted);
}

}  // namespace

// An empty store on the builder's plane. Without a set plane it is not planar and takes three
// values per point.
WorkMsArray ToolpathBuilder::NewStore() const {
  WorkMsArray store;
  store.planar = planeSet != 0;
  store.dirX = planeDirection.x;
  store.dirY = planeDirection.y;
  store.offset = planeOffset;
  return store;
}

CEntityKey ToolpathBuilder::StoreToolpath(CEntityKey& keyOut, CEntityDatabase* database, EntityList& fragKeys,
                                          std::int32_t type, CProgressScope* progress, std::int32_t orderValue) {
  return WriteToolpathEntity(keyOut, database, fragKeys, nullptr, type, progress, orderValue);
}

CEntityKey ToolpathBuilder::StoreTrimmedToolpath(CEntityKey& keyOut, CEntityDatabase* database, EntityList& fragKeys,
                                                 ToolpathSurfaceTrim* trimmer, std::int32_t type,
                                                 CProgressScope* progress, std::int32_t orderValue) {
  return WriteToolpathEntity(keyOut, database, fragKeys, trimmer, type, progress, orderValue);
}

// Thins and converts both sets, trims them if asked, writes the entity and cuts the stored result
// into frags. When the first set converts to nothing, no entity is made and the null key is
// returned, but the builder is cleared and the progress finished all the same. The key comes back
// both in keyOut and as the result.
CEntityKey ToolpathBuilder::WriteToolpathEntity(CEntityKey& keyOut, CEntityDatabase* database, EntityList& fragKeys,
                                                ToolpathSurfaceTrim* trimmer, std::int32_t type,
                                                CProgressScope* progress, std::int32_t orderValue) {
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& scope = progress ? *progress : silent;
  const bool area = IsAreaStoreType(type);
  ThinProfiles(firstSet, parameters, false);
  const bool secondInUse = !secondSet.empty();
  if (secondInUse) {
    ToolpathBuilderParameters unthinned = parameters;
    // Mode 0 makes ThinProfiles cut the second set down to single moves, so the outlines keep all
    // their moves.
    unthinned.thinningMode = 0;
    ThinProfiles(secondSet, unthinned, true);
  }
  WorkMsArray store = NewStore();
  std::vector<WorkGridC> first, second;
  RunLists runs;
  ConnectorLists connectors;
  // Both sets go into one store, so their polylines index the same points. The first set alone
  // decides whether there is something to store.
  const bool any = ConvertProfiles(store, first, firstSet, runs, connectors, false);
  if (secondInUse) ConvertProfiles(store, second, secondSet, runs, connectors, true);

  CEntityKey key;
  Pieces pieces;
  if (any) {
    if (!area) {
      if (trimmer) pieces = TrimAgainstSurfaces(*trimmer, store, first, nullptr, planeOffset, scope, 0.2f);
      const std::vector<CGridCView> firstViews = ViewsOf(first);
      {
        // The write holder ends with this block, before the entity is marked as changed and read
        // back.
        CEntityHolderW<CTessToolpath> toolpath(database, key, type);
        SetToolpathGeometry(*toolpath.get(), store.View(), firstViews.data(), static_cast<int>(firstViews.size()),
                            CEntityKey());
        toolpath->toolpathValue = orderValue;
      }
      if (type != ToolpathType::Waterline) database->MarkEntityChanged(key);
    } else {
      double diameter = 0.0;
      if (specialProfile >= 0 && static_cast<std::size_t>(specialProfile) < second.size()) {
        // The diameter is measured before trimming, which can empty second-set polylines and
        // renumber the points.
        diameter = RegionDiameter(store.View(), second[static_cast<std::size_t>(specialProfile)].View());
      } else {
        // Without a region outline for the main profile there is nothing to measure across.
        database->LogLine(LogSeverity::Warning, u"The area toolpath has no main region profile; its profile diameter is 0.");
      }
      if (trimmer) {
        pieces = TrimAgainstSurfaces(*trimmer, store, first, &second, planeOffset, scope, 0.1f);
        // Trimming leaves points that no polyline uses any more; they are dropped before the views
        // are taken, as the views must match the renumbered store.
        CompactAreaStore(store, first, second);
      }
      const std::vector<CGridCView> firstViews = ViewsOf(first), secondViews = ViewsOf(second);
      CEntityHolderW<CTessToolpathHorizontalArea> toolpath(database, key, type);
      toolpath->SetRegionGeometry(store.View(), firstViews.data(), static_cast<int>(firstViews.size()),
                                  secondViews.data(), static_cast<int>(secondViews.size()), CEntityKey());
      toolpath->profileDiameter = diameter;
      toolpath->toolpathValue = orderValue;
    }
    const CTypedDtbObjectPtrR<CTessToolpath> stored(database, key, true);
    const bool horizontal = planeSet && planeDirection.x == 0.0 && planeDirection.y == 0.0;
    if (trimmer) CreateFragsFromPieces(*stored.get(), fragKeys, pieces, false);
    else CreateFrags(*stored.get(), fragKeys, horizontal, false);
  }
  Clear();
  scope.SetProgress(1.0f);
  keyOut = key;
  return key;
}

void ToolpathBuilder::FillLinearGeometry(WorkMsArray& store, std::vector<WorkGridC>& first,
                                         std::vector<WorkGridC>& second, bool secondUnthinned) {
  const WorkMsArray plane = NewStore();
  store.planar = plane.planar, store.dirX = plane.dirX, store.dirY = plane.dirY, store.offset = plane.offset;
  // The caller's store loses its old points and takes the builder's plane before new points are
  // added.
  store.values.clear();
  ThinProfiles(firstSet, parameters, false);
  const bool secondInUse = !secondSet.empty();
  if (secondInUse) {
    ToolpathBuilderParameters record = parameters;
    if (secondUnthinned) record.thinningMode = 0;
    ThinProfiles(secondSet, record, true);
  }
  RunLists runs;
  ConnectorLists connectors;
  ConvertProfiles(store, first, firstSet, runs, connectors, false);
  if (secondInUse) ConvertProfiles(store, second, secondSet, runs, connectors, true);
  Clear();
}

// Appends to the caller's store and polylines and leaves the builder's profiles in place, though
// with `thin` set they stay thinned afterwards.
void ToolpathBuilder::ExtractProfiles(WorkMsArray& store, std::vector<WorkGridC>& polylines, bool thin) {
  if (firstSet.empty()) return;
  if (thin) ThinProfiles(firstSet, parameters, false);
  RunLists runs;
  ConnectorLists connectors;
  for (std::size_t i = 0; i < firstSet.size(); ++i) {
    BuilderProfile& profile = firstSet[i];
    polylines.emplace_back(i < profileCodes.size() ? profileCodes[i] : 0);
    // A profile counts as open when its last entry is a profile marker or when it is empty.
    const bool closed = !profile.empty() && profile.back().Kind() != MoveKind::ProfileMarker;
    // A profile that does not convert takes its polyline back out, so the list can be shorter than
    // the profile set and its indices need not match.
    if (!ConvertProfile(polylines.back(), store, profile, runs, connectors, false, closed, static_cast<int>(i)))
      polylines.pop_back();
  }
}

// Writes one boundary entity per accepted profile; `keys` receives the keys of the frags, not of
// the boundaries.
void ToolpathBuilder::StoreBoundaries(CEntityDatabase* database, EntityList& keys, const CString& name,
                                      double minimumDiameter) {
  ThinAllProfiles();
  WriteBoundaryEntities(database, keys, name, minimumDiameter);
}

void ToolpathBuilder::WriteBoundaryEntities(CEntityDatabase* database, EntityList& keys, const CString& name,
                                            double minimumDiameter) {
  for (std::size_t i = 0; i < firstSet.size(); ++i) {
    // Each profile gets its own store, so the diameter and the entity cover that profile alone.
    WorkMsArray store;
    store.planar = true;
    WorkGridC polyline(kBoundaryTag);
    RunLists runs;
    ConnectorLists connectors;
    BuilderProfile& profile = firstSet[i];
    const bool closed = !profile.empty() && profile.back().Kind() != MoveKind::ProfileMarker;
    if (!ConvertProfile(polyline, store, profile, runs, connectors, false, closed, static_cast<int>(i))) continue;
    if (polyline.count == kRejectedBoundaryPositions) continue;
    // The negated test also drops a diameter equal to the minimum, such as 2.0 against 2.0, and
    // one that is not a number.
    if (!(RegionDiameter(store.View(), polyline.View()) > minimumDiameter)) continue;
    CEntityKey key;
    {
      CEntityHolderW<CTessBoundary> boundary(database, key, ToolpathType::Boundary);
      const CGridCView view = polyline.View();
      SetToolpathGeometry(*boundary.get(), store.View(), &view, 1, CEntityKey());
      CEntityAttributesHolderW attributes(database, key, true);
      attributes->SetName(name);
      boundary.Release();
      database->MarkEntityChanged(key);
    }
    const CTypedDtbObjectPtrR<CTessBoundary> boundary(database, key, true);
    EntityList made(false);
    CreateFrags(*boundary.get(), made, true, false);
    for (int k = 0; k < made.GetCount(); ++k) keys.Add(made[k]);
  }
}
