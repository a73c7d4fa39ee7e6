#pragma once
// The hole detection plan (5226): the holes of the CAD surfaces under a surface tessellation plan as hole data
// entities, in named collections per drilling direction and kind, with the composite holes last. The run
// recognises the surfaces, merges split walls, combines stepped holes and classifies each axis line as
// through or blind between its stores.

#include <cstdint>
#include <map>
#include <set>
#include <tuple>

#include "UI/PlanDialogBase.h"
#include "Plans/Drilling/HoleCandidates.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"

class CDetectHolesPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5226;
  static constexpr std::int32_t kClassVersion = 1;
  CDetectHolesPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // After the base's outputs, the tess collection "HoleData".
  bool CreateOutputs(EvaPlan& evaluator) override;
};

// A drilling direction: the axis rounded to 3 decimals, ordered z, x, y with tolerance 0.001.
struct DirectionLess {
  bool operator()(const CVector3d& x, const CVector3d& y) const;
};
// Equal directions keep the order the holes were written in.
using HoleDirectionStore = std::multimap<CVector3d, CEntityKey, DirectionLess>;
CVector3d DirectionKey(const CVector3d& axis);
// A length in a hole name: 3 decimals in millimetres, 4 in inches, with the kernel's decimal separator.
CString HoleDistanceText(double v);
void NameHoleEntity(CEntityDatabase* database, const CEntityKey& key, const CString& name);

class EvaDetectHolesPlan : public EvaPlan {
public:
  EvaDetectHolesPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  bool Execute(CPlanProgress* progress) override;

  const HoleTolerances& Tolerances() const { return tolerances_; }
  const CEntityKey& WorkPlane() const { return workPlane_; }

  // One hole entity for an open end of a candidate: conical when its diameters differ by the point tolerance
  // or more, named 1008/1009 with the run's instance and the counter (which it increments), filed under the
  // direction of its axis.
  CEntityKey WriteHoleEntity(const HoleCandidate& candidate, const CVector3d& top, const CVector3d& axis,
                             bool through, std::int32_t& counter, HoleDirectionStore& directions);
  // Per direction its blind and its through collection (by diameter, then depth), then the composite
  // collection, every one added to the HoleData output.
  void WriteHoleCollections(const HoleDirectionStore& directions, const EntityList& composites);

private:
  HoleTolerances tolerances_;
  CEntityKey workPlane_;
};

class CDetectHolesDlg : public CPlanBaseDlg {
public:
  CDetectHolesDlg(CEntityDatabase* database, CEntityKey plan);
};

void RegisterDetectHolesPlan();
