#pragma once
// The builder through which every machining computation writes its toolpaths: profiles of lines, arcs,
// helices and markers, thinned to fewer moves within tolerances, converted into a point store and polylines,
// and stored as toolpath or boundary entities cut into frags.

#include <cstdint>
#include <list>
#include <utility>
#include <vector>

#include "Database/Lists.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Machining/Toolpaths/ToolpathBuilderMoves.h"
#include "Machining/Toolpaths/ToolpathMove.h"
#include "Runtime/KString.h"

class CEntityDatabase;
class CProgressScope;
class EvaToolpathFrag;
class ToolBoxSet;
class ToolpathSurfaceTrim;

// The thinning record, filled from the plan's thinning parameters.
struct ToolpathBuilderParameters {
  std::int32_t thinningMode = 0;  // 0 none, 1 lines, 2 lines and arcs
  double thinCurveTolerance = 0.0;
  double cosAngleTolerance = 0.0;
  double thinSegmentLengthMin = 0.0;
  double segmentLengthMax = 0.0;  // 0 or less: no limit
  std::uint8_t straightLineEnable = 0;
  double cosStraightLineAngle = 1.0;
};

// Where a run of moves is cut: before the move (0), after it (1) or inside it.
struct SplitPosition {
  BuilderMoveList::iterator move;
  double fraction = 0.0;
};

// One element of a profile: a head move standing for the raw moves of its run.
struct BuilderEntry {
  ToolpathMove head;
  BuilderMoveList moves;

  std::int32_t Kind() const { return head.kind; }
  // The class of the last move whose class is not 0, else the first move's; 0 for markers.
  std::int32_t LastNonZeroClass() const;
  // The direction all moves share, 0 when they differ, -1 without moves.
  std::int32_t CommonDirection() const;
  double Length();
};

using BuilderProfile = std::list<BuilderEntry, BuilderNodeAllocator<BuilderEntry>>;
using BuilderProfileSet = std::vector<BuilderProfile>;

// The flags the thinning derives from the builder's counters.
struct ThinningFlags {
  bool direction = false, moveClass = false, marker = false, arc3D = false;
};

// A planar arc the tool rolls along on a vertical circle of radius `circleRadius` (height against the distance
// along the path), coming down the circle when `descending`.
struct RollingArc {
  CVector3d start;
  CVector3d end;
  CVector3d centre;
  double radius = 0.0;
  bool clockwise = false;
  double circleRadius = 0.0;
  std::int32_t verticalDirection = 0;
  bool descending = false;
};

// Where the rolling circle stands, carried from arc to arc.
struct RollingArcState {
  // Where the circle touches the path; after an arc, its last point, as is `last`.
  CVector3d reference;
  CVector3d last;
  CVector3d circleCentre;
  // The distance along the path from the circle's vertical line.
  double horizontalOffset = 0.0;
  double angle = 0.0;
};

// How a builder reads the flags of the moves it is given.
struct ToolpathBuilderOptions {
  // A move's direction follows its own flag where the flag changes; else it is the AND (andFlags) or the OR of
  // the current flag and its own.
  std::uint8_t followFlagChanges = 0;
  std::uint8_t andFlags = 0;
  // Thinning also ends a piece at a move whose direction differs from the piece's first.
  std::uint8_t thinningOption = 0;
};

class ToolpathBuilder {
public:
  ToolpathBuilder() = default;
  ToolpathBuilder(const ToolpathBuilder&) = delete;
  ToolpathBuilder& operator=(const ToolpathBuilder&) = delete;

  void Setup(const ToolpathBuilderParameters& parameters, std::int32_t secondSetClass, double minMoveLength);
  void Clear();
  void SetConstantZ(double z);
  void SetPlane(const CVector2d& normal, double offset);

  void AddPoint(const CVector3d& point, bool flag, std::int32_t code, bool continued);
  void AddPointXY(const CVector2d& point, bool flag, std::int32_t code, bool continued);
  void AddPointRaised(const CVector3d& point, double dz, bool flag, std::int32_t code, bool continued);
  void AddLine(const CVector3d& point, bool flag, std::int32_t moveClass);
  void AddLineTo(const CVector3d& point, bool flag) { AddLine(point, flag, 0); }
  void AddLineToXY(const CVector2d& point, bool flag, std::int32_t moveClass);
  void AddLineRaised(const CVector3d& point, double dz, bool flag);
  void AddArcXY(const CVector3d& end, const CVector2d& centre, double radius, bool clockwise, int, bool flag,
                std::int32_t moveClass);
  void AddArcToXY(const CVector2d& end, const CVector2d& centre, double radius, bool clockwise, int ignored, bool flag,
                  std::int32_t moveClass);
  void AppendArcXYMove(const CVector3d& end, const CVector2d& centre, double radius, bool clockwise, bool flag,
                       std::int32_t moveClass);
  void AddArc3D(const CVector3d& end, const CVector3d& centre, double radius, bool arcDirection, std::int32_t moveClass);
  void AppendArc3DMove(const CVector3d& end, const CVector3d& centre, double radius, bool arcDirection,
                       std::int32_t moveClass);
  void AddMarker(std::int32_t tag);
  void EndProfile();
  BuilderEntry MakeEntry(std::int32_t kind, std::int32_t direction) const;

  // A helical ramp as a whole profile; a zero pitch is refused with "Bad input data.".
  void AddHelix(const CVector2d& start, double startZ, const CVector2d& end, double endZ, const CVector2d& centre,
                double radius, bool clockwise, double pitch, bool continued);
  void AddRollingArc(const RollingArc& arc, RollingArcState& state);
  // The frag's moves as a whole profile; returns how many valid moves were added.
  int AddFrag(const EvaToolpathFrag& frag, bool keepZ, bool opposite, float dz);

  // Thinning.
  void ThinProfiles(BuilderProfileSet& set, const ToolpathBuilderParameters& record, bool secondSet);
  void ThinAllProfiles() { ThinProfiles(firstSet, parameters, false); }

  // Conversion into a point store and polylines; true when a move of non-zero length was written.
  using RunLists = std::vector<std::vector<std::vector<CGridVal>>>;
  using ConnectorLists = std::vector<std::vector<CGridVal>>;
  bool ConvertProfiles(WorkMsArray& store, std::vector<WorkGridC>& polylines, BuilderProfileSet& set, RunLists& runs,
                       ConnectorLists& connectors, bool secondSet);
  bool ConvertProfile(WorkGridC& polyline, WorkMsArray& store, BuilderProfile& profile, RunLists& runs,
                      ConnectorLists& connectors, bool secondSet, bool closed, int index);

  // Storing.
  CEntityKey StoreToolpath(CEntityKey& key, CEntityDatabase* database, EntityList& fragKeys, std::int32_t type,
                           CProgressScope* progress, std::int32_t orderValue);
  // The same, keeping only the stretches the trimmer (when given) leaves clear of the surfaces.
  CEntityKey StoreTrimmedToolpath(CEntityKey& key, CEntityDatabase* database, EntityList& fragKeys,
                                  ToolpathSurfaceTrim* trimmer, std::int32_t type, CProgressScope* progress,
                                  std::int32_t orderValue);
  void FillLinearGeometry(WorkMsArray& store, std::vector<WorkGridC>& first, std::vector<WorkGridC>& second,
                          bool secondUnthinned);
  void ExtractProfiles(WorkMsArray& store, std::vector<WorkGridC>& polylines, bool thin);
  void StoreBoundaries(CEntityDatabase* database, EntityList& keys, const CString& name, double minimumDiameter);

  // Removes chord crossings within the first profile set and against the box set; true when any cut counted.
  bool PipeThinToolpath(ToolBoxSet* boxSet);
  // 0 no crossing; 1 a crossing caused by `entry`; 2 one through a vertex: `entry` is cut there, at `point`.
  int FindSelfCrossing(BuilderProfile& profile, BuilderProfile::iterator first, BuilderProfile::iterator& entry,
                       CVector3d& point);
  // The plan chords (head start to head end) cross.
  static bool ChordsCross(const BuilderEntry& a, const BuilderEntry& b);
  struct VertexCut {
    bool cut = false;
    bool sideChanged = false;  // the point lies on the other side of the shortened chord
  };
  VertexCut CutEntryAtVertexCrossing(BuilderProfile& profile, BuilderProfile::iterator entry, const CVector3d& point);

  // The profiles built: the first set, and the second (the moves of the second-set class, see Setup).
  BuilderProfileSet& FirstSet() { return firstSet; }
  const BuilderProfileSet& FirstSet() const { return firstSet; }
  BuilderProfileSet& SecondSet() { return secondSet; }
  const BuilderProfileSet& SecondSet() const { return secondSet; }
  // Each profile's code, from the point that began it; the profile a code-30 point began (-1 none).
  const std::vector<std::int32_t>& ProfileCodes() const { return profileCodes; }
  std::int32_t SpecialProfile() const { return specialProfile; }
  // Every point marker the last second-set conversion met, in profile order: (its tag, the vertex position in
  // its second-set polyline where it stands). Clear leaves it, so it outlives the storing that filled it.
  const std::vector<std::pair<std::int32_t, std::int32_t>>& SecondSetMarkers() const { return secondSetMarkers; }
  // The move nodes the builder's recycled entries gave back, which its next moves reuse.
  BuilderMoveList::List& SpareMoves() { return spareMoves; }
  // Where the last move ended.
  const CVector3d& CurrentPoint() const { return currentPoint; }
  // How the moves' flags are read; set after Setup, before the first point.
  ToolpathBuilderOptions& Options() { return options; }
  const ToolpathBuilderOptions& Options() const { return options; }
  // Thinning cuts entries where the moves' flags or classes changed only when the builder saw such changes;
  // this forgets them, so that thinning takes a run whole.
  void ForgetFlagAndClassChanges() { flagChanges = classChanges = 0; }

  // Cut primitives shared by thinning and pipe-thinning.
  bool FindSplit(BuilderEntry& entry, const ToolpathBuilderParameters& record, const ThinningFlags& flags,
                 SplitPosition& position);
  // Cuts the entry at the position; false when the position leaves nothing to cut.
  bool CutEntryAt(BuilderProfile& profile, BuilderProfile::iterator entry, SplitPosition position);
  bool CutEntryOnce(BuilderProfile& profile, BuilderProfile::iterator entry);

private:
  // The builder's state.
  BuilderProfileSet firstSet;
  BuilderProfile spareEntries;
  BuilderMoveList::List spareMoves;
  BuilderProfileSet secondSet;
  double minMoveLength = 0.0;
  ToolpathBuilderParameters parameters;
  std::uint8_t computeLengths = 0;
  std::uint8_t planeSet = 0;
  CVector2d planeDirection;
  double planeOffset = 0.0;
  std::vector<std::int32_t> profileCodes;
  std::int32_t specialProfile = 0;
  CVector3d currentPoint;
  CVector3d secondCurrentPoint;
  std::uint8_t currentFlag = 0;
  ToolpathBuilderOptions options;
  std::uint8_t continued = 0;
  std::int32_t arcCount = 0;
  std::int32_t lineCount = 0;
  std::int32_t secondSetClass = 0;
  double tolerance = 0.0;
  std::int32_t flagChanges = 0;
  std::int32_t classChanges = 0;
  std::int32_t markerCount = 0;
  std::int32_t arc3DCount = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> secondSetMarkers;

  std::int32_t MoveDirection(bool flag) const;
  void AppendMove(BuilderProfileSet& set, const ToolpathMove& move);
  BuilderEntry& LastEntry(BuilderProfileSet& set) { return set.back().back(); }
  void AppendEntry(BuilderProfile& profile, std::int32_t kind, std::int32_t direction);
  BuilderProfile::iterator InsertEntryAfter(BuilderProfile& profile, BuilderProfile::iterator entry);
  void RecycleProfile(BuilderProfile& profile);
  void Summarise(BuilderEntry& entry, std::int32_t summaryClass);
  void EndSetProfile(BuilderProfileSet& set, bool first);
  void MoveTailTo(BuilderProfile& profile, BuilderProfile::iterator entry, BuilderMoveList::iterator from);
  void SplitEntriesAtReversals(BuilderProfile& profile);
  void ThinEntry(BuilderProfile& profile, BuilderProfile::iterator entry, const ToolpathBuilderParameters& record,
                 const ThinningFlags& flags);
  ThinningFlags Flags() const;
  WorkMsArray NewStore() const;
  CEntityKey WriteToolpathEntity(CEntityKey& key, CEntityDatabase* database, EntityList& fragKeys,
                                 ToolpathSurfaceTrim* trimmer, std::int32_t type, CProgressScope* progress,
                                 std::int32_t orderValue);
  void WriteBoundaryEntities(CEntityDatabase* database, EntityList& keys, const CString& name, double minimumDiameter);
};
