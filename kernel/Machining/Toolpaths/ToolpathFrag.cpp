/*
 * Fills, stores and reads back frags, and works out their box and the order of positions on them.
 * Beyond the two end points and the box no geometry is held, so most queries open the source
 * toolpath through sourceKey, which has to be set first. Fill checks and normalises the ends, then
 * ComputeBox walks the moves between them with an iterator and hands them to ExtendBoxByMoves.
 * Read brings older record layouts into the present fields and puts them all through the same
 * final checks.
 */
#include "Machining/Toolpaths/ToolpathFrag.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Machining/Toolpaths/ToolpathGeometry.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessArchive.h"

namespace {

constexpr std::int32_t kFragVersion = 4;

// Ids name vertex words and kinds are one of four; anything else is a damaged record.
void CheckEnd(const CToolpathFragEnd& end) {
  // The default id of -1 is refused, while the kind Unset is let through. The upper limit of an id
  // depends on the polyline and is tested in Fill.
  if (end.id < 0 || end.kind < FragEndKind::Opens || end.kind > FragEndKind::Unset) ThrowBadTessRecord();
}

void ReadFlags(EntityArchive& archive, CToolpathFrag& frag) {
  archive.ReadBool(frag.closed).ReadBool(frag.reversed).ReadBool(frag.wraps);
}

}  // namespace

// Fill uses this table for all types but External: an external toolpath is asked for its own
// class, so the 2 given here does not override it.
std::int32_t MoveClassOfToolpathType(std::int32_t type) {
  switch (type) {
    case ToolpathType::Boundary:
    case ToolpathType::Mill:
    case ToolpathType::External:
    case ToolpathType::Drilling:
    case ToolpathType::AreaClear:
    case ToolpathType::HorizontalArea:
    case ToolpathType::Waterline:
    case ToolpathType::CoreRoughing: return 2;
    case ToolpathType::StockModelSlice:
    case ToolpathType::Rapid:
    case ToolpathType::RapidBreak: return 0;
    case ToolpathType::RampUp: return 3;
    case ToolpathType::RampDown: return 1;
    default: return -1;
  }
}

void CToolpathFrag::Write(EntityArchive& archive) const {
  // The field order below is mirrored by the version 4 branch of Read. A change to it needs a new
  // version number and a branch that still reads the old layout.
  WriteClassVersion(archive, kFragVersion);
  WriteTessGeometryBase(archive, *this);
  archive.WriteEntityReference(sourceKey);
  archive.WriteBool(closed).WriteBool(reversed).WriteBool(wraps);
  archive.WriteInt(subpathIndex);
  first.Write(archive);
  second.Write(archive);
  archive.WriteInt(sourceType).WriteInt(moveClass);
}

void CToolpathFrag::Read(EntityArchive& archive) {
  const std::int32_t version = ReadClassVersion(archive);
  if (version < 2 || version > kFragVersion) ThrowBadTessRecord();
  ReadTessGeometryBase(archive, *this);
  if (version == 4) {
    archive.ReadEntityReference(sourceKey);
    ReadFlags(archive, *this);
    archive.ReadInt(subpathIndex);
    first.Read(archive);
    second.Read(archive);
    archive.ReadInt(sourceType).ReadInt(moveClass);
  } else if (version == 3) {
    archive.ReadEntityReference(sourceKey);
    ReadFlags(archive, *this);
    // Here each end carries its own sub-path index, where version 4 stores one index for both.
    SubpathPosition a = ReadSubpathPosition(archive), b = ReadSubpathPosition(archive);
    // Read only to move past a value that is no longer kept; without it the following integers
    // would be taken from the wrong place.
    archive.ReadBool();
    archive.ReadInt(sourceType).ReadInt(moveClass);
    if (a.subpath < 0 || b.subpath < 0) ThrowBadTessRecord();
    if (a.subpath != b.subpath) {
      // A frag over two sub-paths of an old toolpath covers all of a joined copy of it.
      sourceKey = JoinToolpathSubpaths(archive.GetDatabase(), sourceKey);
      const CTypedDtbObjectPtrR<CTessToolpath> joined(archive.GetDatabase(), sourceKey, true);
      a = GetFirstPosition(*joined.get());
      b = GetLastPosition(*joined.get());
      CGridCCursor cursor(joined->polylines.front().View());
      a.end.NormaliseId(cursor);
      a.end.kind = FragEndKind::Opens;
      b.end.kind = FragEndKind::Closes;
    }
    first = a.end;
    second = b.end;
    subpathIndex = b.subpath;
  } else {
    // The values read without a target in this branch are dropped, but must be consumed in this
    // order to reach the fields between them.
    archive.ReadBool();
    archive.ReadEntityReference(sourceKey);
    ReadFlags(archive, *this);
    first.Read(archive);
    second.Read(archive);
    archive.ReadInt();
    archive.ReadBool();
    archive.ReadBool();
    // This layout holds no sub-path index, class or source type. The first two get fixed values;
    // the type is looked up from the source key, or is 0 when the archive has no database.
    subpathIndex = 0;
    moveClass = -1;
    const CEntityDatabase* database = archive.GetDatabase();
    sourceType = database ? database->GetEntityTypeNumber(sourceKey) : 0;
  }
  if (subpathIndex < 0) ThrowBadTessRecord();
  CheckEnd(first);
  CheckEnd(second);
}

int CToolpathFrag::GetTypeIndex() const {
  const CTypedDtbObjectPtrR<CEntityBase> source(GetDatabase(), sourceKey, true);
  return source->GetTypeIndex();
}

bool CToolpathFrag::IsRapid() const {
  // Asks the database for the type instead of using sourceType; a frag outside a database counts
  // as not rapid.
  return GetDatabase() && GetDatabase()->GetEntityTypeNumber(sourceKey) == ToolpathType::Rapid;
}

CEntityKey CToolpathFrag::GetSourceKeyRef() const {
  // The source is opened only for these three types. An area without a region key falls back to
  // the source itself.
  if (sourceType == ToolpathType::AreaClear || sourceType == ToolpathType::HorizontalArea ||
      sourceType == ToolpathType::CoreRoughing) {
    const CTypedDtbObjectPtrR<CTessToolpathHorizontalArea> area(GetDatabase(), sourceKey, true);
    if (!area->regionKey.IsNull()) return area->regionKey;
  }
  return sourceKey;
}

double CToolpathFrag::GetSourceProfileDiameter() const {
  CEntityKey key = sourceKey;
  // A horizontal area answers with its own diameter even if it has a region, unlike
  // GetSourceKeyRef, which prefers the region's key. The other two area types take the diameter
  // from their region when there is one.
  if (sourceType == ToolpathType::HorizontalArea) {
    const CTypedDtbObjectPtrR<CTessToolpathHorizontalArea> area(GetDatabase(), sourceKey, true);
    return area->profileDiameter;
  }
  if (sourceType == ToolpathType::AreaClear || sourceType == ToolpathType::CoreRoughing) {
    const CTypedDtbObjectPtrR<CTessToolpathHorizontalArea> area(GetDatabase(), sourceKey, true);
    if (!area->regionKey.IsNull()) key = area->regionKey;
  }
  const CTypedDtbObjectPtrR<CTessToolpathAreaClear> region(GetDatabase(), key, true);
  return region->profileDiameter;
}

void CToolpathFrag::Fill(const CTessToolpath& toolpath, std::int32_t subpath, bool snapFirst,
                         const CToolpathFragEnd& first_, bool snapSecond, const CToolpathFragEnd& second_,
                         bool closed_, bool reversed_, bool wraps_) {
  // The fields are set before the checks below, so a frag whose Fill throws is left half filled
  // and must not be used.
  sourceType = toolpath.GetTypeNumber();
  const auto* external = dynamic_cast<const CExternalToolpath*>(&toolpath);
  moveClass = external && sourceType == ToolpathType::External ? external->GetMoveClass()
                                                               : MoveClassOfToolpathType(sourceType);
  subpathIndex = subpath;
  first = first_;
  second = second_;
  if (subpath < 0 || static_cast<std::size_t>(subpath) >= toolpath.polylines.size())
    ThrowAtSourceLocation("Machining\\ToolpathFrag", __LINE__, MessageId::BadInputData);
  const CMsArrayView points = toolpath.points.View();
  CGridCCursor cursor(toolpath.polylines[static_cast<std::size_t>(subpath)].View());
  for (const auto& [end, snap] : {std::pair{&first, snapFirst}, std::pair{&second, snapSecond}}) {
    if (end->id < 0 || end->id >= cursor.Count())
      ThrowAtSourceLocation("Machining\\ToolpathFrag", __LINE__, MessageId::BadInputData);
    // Snapping must come before the id is normalised. With id 0 it takes vertex 0; after
    // NormaliseId the id would be 1 or 2 and the point would jump to the end of the first move.
    if (snap) end->point = VertexPoint(points, cursor, end->id);
    end->NormaliseId(cursor);
  }
  // Needs the normalised ids: an end with id 0 on a leading arc would be passed over, since the
  // centre word is looked for just before the id.
  SnapEndToArcEnds(points, cursor, first);
  SnapEndToArcEnds(points, cursor, second);
  reversed = reversed_;
  closed = closed_;
  wraps = wraps_;
  // The kinds passed in with the ends are overwritten: first opens the range and second closes it,
  // whatever the travel direction.
  first.kind = FragEndKind::Opens;
  second.kind = FragEndKind::Closes;
  // Comes last because the box depends on the ends, the sub-path index and the wrap flag. It opens
  // the toolpath by key, so without a key the box is left as it was.
  if (!sourceKey.IsNull()) ComputeBox();
}

void ExtendBoxByMoves(CToolpathMoveSource& moves, CBox3f& box) {
  bool first = true;
  do {
    const FragMove& m = moves.CurrentMove();
    // In a do loop, continue goes on to the Next call, so an invalid move is skipped without
    // ending the walk. It also leaves first set, and the start of the first valid move is still
    // added.
    if (!m.valid) continue;
    if (m.planarArc) {
      box.AddArc(m.clockwise, ToVector3f(m.start), ToVector3f(m.centre), ToVector3f(m.end), !first);
    } else if (m.verticalArc) {
      box.AddVerticalArc(m.verticalDirection, m.start, m.centre, m.end, !first);
    } else {
      // A later move starts where the one before it ended, a point the box already holds.
      if (first) box.AddPoint(ToVector3f(m.start));
      box.AddPoint(ToVector3f(m.end));
    }
    first = false;
  } while (moves.Next());
}

void CToolpathFrag::ComputeBox() {
  const CTypedDtbObjectPtrR<CTessToolpath> toolpath(GetDatabase(), sourceKey, true);
  if (subpathIndex < 0 || static_cast<std::size_t>(subpathIndex) >= toolpath->polylines.size())
    ThrowAtSourceLocation("Machining\\ToolpathFrag", __LINE__, MessageId::BadInputData);
  const GridC& polyline = toolpath->polylines[static_cast<std::size_t>(subpathIndex)];
  ToolpathMoveIterator it;
  // The frag's own flag decides whether it runs over the closing vertex; the polyline stays closed, so its
  // last vertex is still read as its first.
  it.OpenOnGeometry(toolpath->points.View(), polyline.View(), subpathIndex, first, second, false, wraps);
  // The box is extended, not reset, so its earlier content stays in it.
  ExtendBoxByMoves(it, box);
}

bool IsNotAfterOnFrag(const CToolpathFrag& frag, const CTessToolpath& toolpath, const CToolpathFragEnd& a,
                      const CToolpathFragEnd& b) {
  if (frag.subpathIndex < 0 || static_cast<std::size_t>(frag.subpathIndex) >= toolpath.polylines.size())
    ThrowAtSourceLocation("Machining\\ToolpathFrag", __LINE__, MessageId::BadInputData);
  CGridCCursor cursor(toolpath.polylines[static_cast<std::size_t>(frag.subpathIndex)].View());
  const bool r = CToolpathFragEnd::IsNotAfter(toolpath.points.View(), cursor, a, b);
  // Here r is the order by vertex words. On a reversed frag it is turned round: for ids 2 and 5, r
  // is true and the result false, as 5 is met first. Turning would also make a position come after
  // itself, so on a closed frag equal positions keep r, except at the frag's start.
  if (frag.closed && a.Equals(b) && !a.Equals(frag.GetStartEnd())) return r;
  return frag.reversed ? !r : r;
}
