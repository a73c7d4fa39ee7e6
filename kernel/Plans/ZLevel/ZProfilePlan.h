#pragma once
// The plan entities of the z-level plans (waterline, area clearance and core roughing passes; the horizontal
// area passes plan builds on the same base): their inputs, the machining parameter catalogue of their type with
// its z-level block, a record of class version 1 before the machining plan record, and the machining passes
// output. Each concrete plan writes one more class version of its own in front.

#include <cstdint>

#include "Plans/Passes/GridPassesPlanEntities.h"

// The base record is that of every passes plan: class version 1, then the machining plan record (versions 4
// and 5), each other version refused with message 8012.
class CZProfilePlan : public CPassesPlanEntity {
public:
  explicit CZProfilePlan(std::int32_t planType);
};

// Writes the record a z-level plan class puts behind its own class version.
void WriteZProfilePlan(EntityArchive& archive, const CZProfilePlan& plan);

// A z-level plan class with its own class version 1 in front of the base record.
class CZProfilePlanClass : public CZProfilePlan {
public:
  static constexpr std::int32_t kOwnClassVersion = 1;
  using CZProfilePlan::CZProfilePlan;
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class CWaterlinePassesPlan : public CZProfilePlanClass {
public:
  static constexpr std::int32_t kTypeNumber = 5174;
  CWaterlinePassesPlan() : CZProfilePlanClass(kTypeNumber) {}
};

class CAreaClearancePassesPlan : public CZProfilePlanClass {
public:
  static constexpr std::int32_t kTypeNumber = 5173;
  CAreaClearancePassesPlan() : CZProfilePlanClass(kTypeNumber) {}
};

// Also makes the boundary collection its run trims to.
class CCoreRoughingPassesPlan : public CZProfilePlanClass {
public:
  static constexpr std::int32_t kTypeNumber = 5216;
  CCoreRoughingPassesPlan() : CZProfilePlanClass(kTypeNumber) {}
  // The machining passes, then the boundary collection "CoreRoughingTrimBoundaries".
  bool CreateOutputs(EvaPlan& evaluator) override;
};

// Registers the three entity classes above (in place of the plain catalogue plans of their types).
void RegisterZProfilePlanEntities();
