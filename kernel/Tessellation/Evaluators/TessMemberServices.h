#pragma once
// What collections learn about tessellated members from this area: a member's own box, and its points fed to
// range measures through its machining evaluator. Subsystems above that answer more (toolpath fragments, stock
// models) derive from this.

#include "Database/CollectionMemberServices.h"

class CTessMemberServices : public CCollectionMemberServices {
public:
  bool GetTessellatedBox(const CEntityBase& member, CBox3f& box) const override;
  // The member's points as its evaluator spools them, unrotated; a member without one raises 8015.
  void MeasureMember(CEntityDatabase& database, CEntityKey member,
                     std::span<CMeasureVectorRange* const> measures) const override;
  // A stock model's tool rotation.
  bool GetStockModelAngles(const CEntityBase& member, CRotationAngles& angles) const override;
};

// Installs the answers above for every collection.
void InstallTessMemberServices();
