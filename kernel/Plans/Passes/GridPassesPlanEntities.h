#pragma once
// The plan entities of the grid pass plans (raster, spiral, radial and boundary passes), the morphed passes
// plan and the plunge roughing plan, which is constructed as a raster plan: their inputs, the machining
// parameter catalogue of their type, a record of class version 1 before the machining plan record, and the
// machining passes output.

#include <cstdint>

#include "Plans/MachiningBase/MachiningBasePlan.h"

// The record and output that every passes plan entity shares.
class CPassesPlanEntity : public CMachiningBasePlan {
public:
  static constexpr std::int32_t kClassVersion = 1;

  using CMachiningBasePlan::CMachiningBasePlan;
  void Write(EntityArchive& archive) const override;
  // A class version other than 1 is refused with message 8012.
  void Read(EntityArchive& archive) override;
  // The machining passes collection "MachiningPasses".
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class CRasterPassesPlan : public CPassesPlanEntity {
public:
  static constexpr std::int32_t kTypeNumber = 5124;
  CRasterPassesPlan();
};

// Created for type 5145; reports, and is stored as, a raster passes plan.
class CPlungeRoughingPassesPlan : public CPassesPlanEntity {
public:
  static constexpr std::int32_t kTypeNumber = 5145;
  CPlungeRoughingPassesPlan();
};

class CSpiralPassesPlan : public CPassesPlanEntity {
public:
  static constexpr std::int32_t kTypeNumber = 5144;
  CSpiralPassesPlan();
};

class CRadialPassesPlan : public CPassesPlanEntity {
public:
  static constexpr std::int32_t kTypeNumber = 5143;
  CRadialPassesPlan();
};

class CBoundaryPassesPlan : public CPassesPlanEntity {
public:
  static constexpr std::int32_t kTypeNumber = 5138;
  CBoundaryPassesPlan();
};

// Passes blended between two drive boundaries across the part.
class CMorphedPassesPlan : public CPassesPlanEntity {
public:
  static constexpr std::int32_t kTypeNumber = 5171;
  CMorphedPassesPlan();
};

// Registers the entity classes above (in place of the plain catalogue plans of their types).
void RegisterGridPassesPlanEntities();
