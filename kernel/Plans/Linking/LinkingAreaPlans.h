#pragma once
// The linking plans of the z-level strategies and of drilling: area clearance, core roughing, horizontal
// area, waterline and drilling cycle. They order whole levels first, link along profiles and ramp by helices.

#include <cstdint>

#include "Plans/Linking/GeneralLinkerPlan.h"

class CAreaLinkingPlanBase : public CGeneralLinkerPlan {
public:
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // Toolpath, then "InaccessiblePasses".
  bool CreateOutputs(EvaPlan& evaluator) override;

protected:
  explicit CAreaLinkingPlanBase(std::int32_t planType) : CGeneralLinkerPlan(planType) {}

  // Area clearance, core roughing and horizontal area: climb milling by default, and the z-level ordering
  // (horizontal area excludes the first level and never pre-orders clusters).
  void DeclareClimbCuttingDirection(const char16_t* minProfileDiameter);
  void DeclareLevelOrder(bool horizontalArea);
  // The profile links of area clearance and core roughing.
  void DeclareProfileLinks();
  // The helix ramp that ends every area plan; `waterline` selects its variant.
  void DeclareHelixRamp(bool waterline);
};

class CAreaClearanceLinkingPlan : public CAreaLinkingPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5149;
  CAreaClearanceLinkingPlan();

protected:
  void DeclareLeadParameters() override { DeclareLeadGroup({.verticalLeadInRadius = 2}); }
  void DeclareSurfaceLinkParameters() override { DeclareProfileLinks(); }
  void DeclareRetractParameters() override;
};

class CCoreRoughingLinkingPlan : public CAreaLinkingPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5217;
  CCoreRoughingLinkingPlan();
  // Also "CoreRoughingExtensionBoundaries".
  bool CreateOutputs(EvaPlan& evaluator) override;

protected:
  void DeclareLeadParameters() override;
  void DeclareSurfaceLinkParameters() override { DeclareProfileLinks(); }
  void DeclareRetractParameters() override;
};

class CHorizontalAreaLinkingPlan : public CAreaLinkingPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5196;
  CHorizontalAreaLinkingPlan();

protected:
  void DeclareLeadParameters() override;
  void DeclareSurfaceLinkParameters() override;
  void DeclareRetractParameters() override;
};

class CWaterlineLinkingPlan : public CAreaLinkingPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5148;
  CWaterlineLinkingPlan();

protected:
  void DeclareLeadParameters() override;
  void DeclareSurfaceLinkParameters() override;
};

class CDrillingCycleLinkingPlan : public CAreaLinkingPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5223;
  CDrillingCycleLinkingPlan();

protected:
  void DeclareLeadParameters() override { DeclareLeadGroup({.verticalLeadInRadius = 2}); }
  void DeclareSurfaceLinkParameters() override;
  void DeclareRetractParameters() override;
};
