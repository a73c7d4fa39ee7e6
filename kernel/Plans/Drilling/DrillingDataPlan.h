#pragma once
// The drilling data plan: the points to drill as drilling data in its output, the drilling tool axis as A, B,
// C rotations that the drilling cycle takes over, and a nominal diameter and depth for its label. Its run
// can add a datum for every point entity of the CAD geometry under its surfaces; data added from outside
// (by macros) stay.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Geometry/Coordinates.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"

class CDrillingDataPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5221;
  static constexpr std::int32_t kClassVersion = 1;
  CDrillingDataPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // The drilling data collection "DrillingData".
  bool CreateOutputs(EvaPlan& evaluator) override;
};

// The position of a point entity of a CAD reader (IGES, VDA-FS, toolkit points); each reader's kinds are
// registered by whoever starts the kernel with those readers.
using PointEntityPosition = std::function<std::optional<CVector3d>(const CEntityBase& entity)>;
void RegisterDrillingPointEntity(std::int32_t typeNumber, PointEntityPosition position);

class EvaDrillingDataPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;

  // Appends the position of a registered point entity; other entities add nothing.
  void GetPointOfEntity(CEntityKey key, std::vector<CVector3f>& points);
  // A member of the output lies within 1e-6 of the point.
  bool HasDrillingDataAt(const CVector3f& point);
  // Creates, labels and adds one drilling datum; returns its key.
  CEntityKey AddDrillingData(const CVector3f& point, const CVector3f& direction, double depth, double diameter,
                             double bottomDiameter);

private:
  EntityList GatherGeometryKeys(CEntityKey surfacesPlan);
  // The work plane of the surfaces plan, when it has one; the entity holding it is made either way.
  bool BuildWorkPlane(CEntityKey surfacesPlan, CEntityKey workPlane);
};

void RegisterDrillingDataPlan();
