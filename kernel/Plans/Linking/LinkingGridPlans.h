#pragma once
// The linking plans of the grid strategies (raster, spiral, radial, boundary, constant stepover, pencil,
// morphed): parameter declarations tuned to the passes each links; the one linking evaluator computes them.

#include <cstdint>

#include "Plans/Linking/GeneralLinkerPlan.h"

class CGridLinkingPlan : public CGeneralLinkerPlan {
public:
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

protected:
  explicit CGridLinkingPlan(std::int32_t planType) : CGeneralLinkerPlan(planType) {}

  // The order every grid strategy's constructor runs; `cuttingDirection` declares the strategy's own group.
  template <class CuttingDirection>
  void DeclareGridPlan(CuttingDirection cuttingDirection) {
    DeclareRefurbishGroups();
    cuttingDirection();
    DeclareOrderParameters();
    DeclareLinkGroups();
    DeclareRampDownParameters();
  }

  void DeclareSurfaceLinkParameters() override;
  virtual void DeclareOrderParameters() {}

  // LinkReverseOrder, LinkDirectionStyle (`style`) and LinkReverseDirection.
  void DeclareCuttingDirectionParameters(const CString& style = u"0");
  void DeclareRampDownParameters();

  // The ordering group of the raster, radial, spiral and morphed plans, and that of the profile strategies.
  void DeclareSurfaceOrder();
  void DeclareProfileOrder();

};

// A grid strategy's record: its own version word, then the grid record.
class CGridStrategyLinkingPlan : public CGridLinkingPlan {
public:
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

protected:
  using CGridLinkingPlan::CGridLinkingPlan;
};

class CRasterLinkingPlan : public CGridStrategyLinkingPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5163;
  CRasterLinkingPlan();

protected:
  void DeclareOrderParameters() override { DeclareSurfaceOrder(); }
};

class CRadialLinkingPlan : public CGridStrategyLinkingPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5165;
  CRadialLinkingPlan();

protected:
  void DeclareOrderParameters() override { DeclareSurfaceOrder(); }
};

class CSpiralLinkingPlan : public CGridStrategyLinkingPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5164;
  CSpiralLinkingPlan();

protected:
  void DeclareOrderParameters() override { DeclareSurfaceOrder(); }
};

class CMorphedLinkingPlan : public CGridStrategyLinkingPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5167;
  CMorphedLinkingPlan();

protected:
  void DeclareOrderParameters() override { DeclareSurfaceOrder(); }
};

class CBoundaryLinkingPlan : public CGridStrategyLinkingPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5166;
  CBoundaryLinkingPlan();

protected:
  void DeclareSurfaceLinkParameters() override;
  void DeclareWanderParameters() override { CGridLinkingPlan::DeclareWanderParameters(); }
  void DeclareOrderParameters() override { DeclareProfileOrder(); }
};

class CPencilLinkingPlan : public CGridStrategyLinkingPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5186;
  CPencilLinkingPlan();

protected:
  void DeclareSurfaceLinkParameters() override;
  void DeclareOrderParameters() override { DeclareProfileOrder(); }
};

class CConstantStepoverLinkingPlan : public CGridStrategyLinkingPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5152;
  CConstantStepoverLinkingPlan();

protected:
  void DeclareSurfaceLinkParameters() override;
  void DeclareOrderParameters() override;
};
