#pragma once
// The grid index over toolpath moves (straight segments and circular arcs) that tool queries walk. A derived
// kind supplies the moves; this class sizes the grid against the memory the machine can spare, copies each
// move into every cell its plan projection crosses (points kept once in a shared pool) and hands out the
// visit stamps that let one query meet a move only once.

#include <bit>
#include <cstdint>
#include <vector>

#include "Evaluator/EvaBase.h"
#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Curves/CutterShape.h"
#include "Geometry/Quaternion.h"
#include "Machining/BoxSets/BoxSetGrid.h"

class CThreadDatabaseBase;

// The 32-bit key of an entry: a float height, or the caller's tag when the set is tagged.
struct CToolBoxKey {
  uint32_t bits = 0;

  static CToolBoxKey FromHeight(float h) { return {std::bit_cast<uint32_t>(h)}; }
  static CToolBoxKey FromTag(int32_t t) { return {static_cast<uint32_t>(t)}; }
  float Height() const { return std::bit_cast<float>(bits); }
  int32_t Tag() const { return static_cast<int32_t>(bits); }
};

struct CToolBoxSegment {
  CToolBoxKey key;
  int32_t stampNumber = -1;  // while filling: the move's shared stamp number, -1 for none
  const CVector3f* points = nullptr;  // start, end
  int32_t* stamp = nullptr;           // null when the move lies in one cell only
};

struct CToolBoxArc {
  CToolBoxKey key;
  int32_t stampNumber = -1;
  const CVector3f* points = nullptr;  // start, centre, end
  int32_t* stamp = nullptr;
  bool clockwise = false;
};

template <class Entry>
struct CToolBoxCellRange {
  Entry* begin = nullptr;
  Entry* end = nullptr;
};

// Per-element state slot handed to every per-cell call of one element; null before its first cell.
using CToolBoxElementSlot = void*;

class ToolBoxSet;

// The counting walk's state for one sizing attempt.
class CToolBoxCounter {
public:
  CToolBoxCounter(BoxSetGrid* grid_, const CQuaternion& rotation_, double arcTolerance_)
      : grid(grid_), rotation(rotation_), arcTolerance(arcTolerance_) {}

  void CountSegment(const CVector3f& a, const CVector3f& b, bool continuesPrevious, int64_t cell,
                    CToolBoxElementSlot* slot, CVector3f* keyPoint, bool reversed, int tag);
  void CountArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end, int64_t cell,
                CToolBoxElementSlot* slot, CVector3f* keyPoint, int tag);

  BoxSetGrid* grid;
  CQuaternion rotation;
  CVector3f lastPoint;
  int64_t pointCount = 0;
  int64_t segmentCount = 0;
  std::vector<int64_t> cellSegmentCounts;
  int64_t arcCount = 0;
  std::vector<int64_t> cellArcCounts;
  double arcTolerance;
};

// Bytes a filled grid needs: per cell its two entry ranges, and the pool, segment and arc entries.
uint64_t ToolBoxMemoryNeed(int64_t cellCount, int64_t pointCount, int64_t segmentCount, int64_t arcCount);
// The least a grid needs whatever its width: the cell ranges and one pool point and one entry per point.
uint64_t ToolBoxMemoryMinimum(int64_t cellCount, int64_t pointCount);

class ToolBoxSet : public EvaBase {
public:
  ToolBoxSet(CEntityDatabase* database, const CEntityKey& key, int depth);
  ~ToolBoxSet() override;

  // Does nothing when the box is empty; width -1 asks for the automatic width.
  void BuildBoxes(const CThreadDatabaseBase* log, bool keepPlanarArcs, float width, float margin);
  // Builds nothing when the set is built already or a range is inverted.
  void BuildGrid(const CThreadDatabaseBase* log, const float xRange[2], const float yRange[2], const float zRange[2], float width,
                 bool keepPlanarArcs, const CQuaternion& rotation);

  void StoreSegment(const CVector3f& a, const CVector3f& b, bool continuesPrevious, int64_t cell,
                    CToolBoxElementSlot* slot, CVector3f* keyPoint, bool reversed, int tag);
  void StoreArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end, int64_t cell,
                CToolBoxElementSlot* slot, CVector3f* keyPoint, int tag);

  // A new query stamp; when the counter wraps every element stamp is cleared first.
  void NextQueryStamp();
  CCutterShape QueryCutterShape() const;

  CBox3f box;
  CCutterShape cutter;
  double arcTolerance = -1.0;
  double thicknessExcess = 0.0;
  double zOffset = 0.0;
  bool built = false;
  bool tagged = false;
  bool elementFlag = true;
  bool takeAllMoves = true;
  BoxSetGrid grid;
  std::vector<CVector3f> points;
  int64_t pointsUsed = 0;
  std::vector<CToolBoxSegment> segments;
  std::vector<CToolBoxArc> arcs;
  std::vector<CToolBoxCellRange<CToolBoxSegment>> cellSegments;
  std::vector<CToolBoxCellRange<CToolBoxArc>> cellArcs;
  std::vector<int32_t> stamps;
  // While filling: the last shared stamp number handed out; afterwards the current query stamp, which runs
  // through every 32-bit pattern but 0.
  uint32_t stamp = 0xFFFFFFFFu;
  int32_t zOrder = -1;

  int32_t CurrentStamp() const { return static_cast<int32_t>(stamp); }

protected:
  // After the fill: a set that reads the caller's data lets go of it.
  virtual void ReleaseSourceAfterFill() {}

private:
  void FillGrid(const CToolBoxCounter& counts, const CQuaternion& rotation);
};
