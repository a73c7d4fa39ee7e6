#pragma once
// A toolpath fragment: a directed stretch of one sub-path of a stored toolpath, named by the toolpath's key,
// the sub-path index and two positions, without a copy of the geometry. Frags are never changed once made:
// every change makes a new frag.

#include <cstdint>

#include "Machining/Toolpaths/ToolpathFragEnd.h"
#include "Tessellation/Entities/TessBase.h"

class CBox3f;
class CTessToolpath;
class CToolpathMoveSource;

// Extends the box by every valid move the walk has still to give, from its current one on: lines by their
// ends, arcs by their extremes.
void ExtendBoxByMoves(CToolpathMoveSource& moves, CBox3f& box);

// The class of a toolpath type's moves: 0 rapid, 1 and 3 the ramps, 2 cutting, -1 none.
std::int32_t MoveClassOfToolpathType(std::int32_t type);

class CToolpathFrag : public CTessGeometryBase {
public:
  static constexpr std::int32_t kTypeNumber = 5087;
  CToolpathFrag() : CTessGeometryBase(kTypeNumber) {}
  ~CToolpathFrag() override = default;
  void Write(EntityArchive& archive) const override;
  // Versions 2 to 4. A version-3 frag over two sub-paths is re-anchored on a joined copy of its source.
  void Read(EntityArchive& archive) override;
  // The category of the source toolpath.
  int GetTypeIndex() const override;

  // In travel order.
  CVector3d GetStartPoint() const { return reversed ? second.point : first.point; }
  CVector3d GetEndPoint() const { return reversed ? first.point : second.point; }
  const CToolpathFragEnd& GetStartEnd() const { return reversed ? second : first; }
  const CToolpathFragEnd& GetEndEnd() const { return reversed ? first : second; }
  std::int32_t GetSubpathIndex() const { return subpathIndex; }
  bool IsRapid() const;
  // The key the linker groups frags by: an area source's shared region, else the source itself.
  CEntityKey GetSourceKeyRef() const;
  double GetSourceProfileDiameter() const;

  // Fills a new frag on an open toolpath; snapping takes the vertex points of the ids.
  void Fill(const CTessToolpath& toolpath, std::int32_t subpath, bool snapFirst, const CToolpathFragEnd& first_,
            bool snapSecond, const CToolpathFragEnd& second_, bool closed_, bool reversed_, bool wraps_);
  // The box of the frag's moves, from the source toolpath.
  void ComputeBox();

  std::int32_t sourceType = 0;
  CEntityKey sourceKey;
  bool closed = false;
  bool reversed = false;
  bool wraps = false;
  CToolpathFragEnd first;
  CToolpathFragEnd second;
  std::int32_t subpathIndex = 0;
  std::int32_t moveClass = -1;
};

// Order of two positions as met along the frag.
bool IsNotAfterOnFrag(const CToolpathFrag& frag, const CTessToolpath& toolpath, const CToolpathFragEnd& a,
                      const CToolpathFragEnd& b);
