#pragma once
// What collections need to know about their members' kinds, which live in higher subsystems: the box of
// tessellated geometry, the points a tessellation evaluator feeds, the fragments of a toolpath, a stock
// model's frame and a fragment's index and length. Those subsystems install their answers while the kernel
// starts; until then members count as kinds that have none of these.

#include <memory>
#include <span>

#include "Database/EntityKey.h"
#include "Geometry/Box3f.h"
#include "Geometry/Quaternion.h"

class CEntityBase;
class CEntityDatabase;
class CMeasureVectorRange;
class EntityList;

class CCollectionMemberServices {
public:
  virtual ~CCollectionMemberServices() = default;
  // The member's own box when it is tessellated geometry; false for every other kind.
  virtual bool GetTessellatedBox(const CEntityBase& member, CBox3f& box) const;
  // Feeds every point of the member, unrotated, into each measure in turn. A member without a tessellation
  // evaluator raises 8015.
  virtual void MeasureMember(CEntityDatabase& database, CEntityKey member,
                             std::span<CMeasureVectorRange* const> measures) const;
  // Whether CreateFragments can cut anything: answers that cut boundaries say so, so that callers can refuse
  // before they make a boundary that nothing could cut.
  virtual bool MakesFragments() const { return false; }
  // Cuts a whole boundary into its toolpath fragments and appends their keys. A member that is no toolpath
  // raises 8018.
  virtual void CreateFragments(CEntityDatabase& database, CEntityKey boundary, bool toolUnset,
                               EntityList& fragments) const;
  // The frame in which a stock model was computed; false for other kinds.
  virtual bool GetStockModelAngles(const CEntityBase& member, CRotationAngles& angles) const;
  // The index and the length of a toolpath fragment; other kinds raise 8015.
  virtual void GetFragmentIndexAndLength(CEntityDatabase& database, CEntityKey fragment, int& index,
                                         double& length) const;
};

// The installed answers; the holder keeps them alive while a caller uses them.
std::shared_ptr<const CCollectionMemberServices> CollectionMemberServices();
// Null puts the answers for unknown kinds back.
void SetCollectionMemberServices(std::shared_ptr<const CCollectionMemberServices> services);
