/*
 * Declares a family of linking plans in which a strategy consists of a constructor, a type number
 * and a few overrides. The shared base fixes the sequence of parameter groups in DeclareGridPlan
 * and leaves the ordering and surface link groups to virtual methods. Saving works the same way:
 * each strategy's Write and Read forward to one pair of record helpers in the base.
 */
#pragma once
// The linking plans of the grid strategies (raster, spiral, radial, boundary, constant stepover, pencil,
// morphed): parameter declarations tuned to the passes each links; the one linking evaluator computes them.

#include <cstdint>

#include "Plans/GeneralLinkerPlan.h"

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
    // Virtual, and resolved to the strategy's version only when DeclareGridPlan is called from
    // that strategy's own constructor; during a base constructor the override is not yet in
    // effect.
    DeclareOrderParameters();
    DeclareLinkGroups();
    DeclareRampDownParameters();
  }

  void DeclareSurfaceLinkParameters() override;
  // Empty rather than pure, so a strategy that does not override it simply gets no ordering group
  // from this step.
  virtual void DeclareOrderParameters() {}

  // LinkReverseOrder, LinkDirectionStyle (`style`) and LinkReverseDirection.
  void DeclareCuttingDirectionParameters(const CString& style = u"0");
  void DeclareRampDownParameters();

  // The ordering group of the raster, radial, spiral and morphed plans, and that of the profile strategies.
  void DeclareSurfaceOrder();
  void DeclareProfileOrder();

  // A strategy's record: its own version word, then the grid record.
  void WriteStrategyRecord(EntityArchive& archive) const;
  // The record helpers are not virtual. They must name CGridLinkingPlan's Write and Read in full,
  // since a plain call would dispatch to the strategy's override, which calls the helper again
  // without end.
  void ReadStrategyRecord(EntityArchive& archive);
};

class CRasterLinkingPlan : public CGridLinkingPlan {
public:
  // Differs for each strategy declared here and must stay a compile-time constant to serve as a
  // case label.
  static constexpr std::int32_t kTypeNumber = 5163;
  CRasterLinkingPlan();
  // Both overrides are needed as a pair: with only one of them, the strategy's version word would
  // be written but not read, or read but not written.
  void Write(EntityArchive& archive) const override { WriteStrategyRecord(archive); }
  void Read(EntityArchive& archive) override { ReadStrategyRecord(archive); }

protected:
  void DeclareOrderParameters() override { DeclareSurfaceOrder(); }
};

class CRadialLinkingPlan : public CGridLinkingPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5165;
  CRadialLinkingPlan();
  void Write(EntityArchive& archive) const override { WriteStrategyRecord(archive); }
  void Read(EntityArchive& archive) override { ReadStrategyRecord(archive); }

protected:
  void DeclareOrderParameters() override { DeclareSurfaceOrder(); }
};

class CSpiralLinkingPlan : public CGridLinkingPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5164;
  CSpiralLinkingPlan();
  void Write(EntityArchive& archive) const override { WriteStrategyRecord(archive); }
  void Read(EntityArchive& archive) override { ReadStrategyRecord(archive); }

protected:
  void DeclareOrderParameters() override { DeclareSurfaceOrder(); }
};

class CMorphedLinkingPlan : public CGridLinkingPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5167;
  CMorphedLinkingPlan();
  void Write(EntityArchive& archive) const override { WriteStrategyRecord(archive); }
  void Read(EntityArchive& archive) override { ReadStrategyRecord(archive); }

protected:
  void DeclareOrderParameters() override { DeclareSurfaceOrder(); }
};

class CBoundaryLinkingPlan : public CGridLinkingPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5166;
  CBoundaryLinkingPlan();
  void Write(EntityArchive& archive) const override { WriteStrategyRecord(archive); }
  void Read(EntityArchive& archive) override { ReadStrategyRecord(archive); }

protected:
  void DeclareSurfaceLinkParameters() override;
  // The qualified name calls the inherited version directly; an unqualified call would recurse
  // into this override.
  void DeclareWanderParameters() override { CGridLinkingPlan::DeclareWanderParameters(); }
  void DeclareOrderParameters() override { DeclareProfileOrder(); }
};

class CPencilLinkingPlan : public CGridLinkingPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5186;
  CPencilLinkingPlan();
  void Write(EntityArchive& archive) const override { WriteStrategyRecord(archive); }
  void Read(EntityArchive& archive) override { ReadStrategyRecord(archive); }

protected:
  void DeclareSurfaceLinkParameters() override;
  void DeclareOrderParameters() override { DeclareProfileOrder(); }
};

class CConstantStepoverLinkingPlan : public CGridLinkingPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5152;
  CConstantStepoverLinkingPlan();
  void Write(EntityArchive& archive) const override { WriteStrategyRecord(archive); }
  void Read(EntityArchive& archive) override { ReadStrategyRecord(archive); }

protected:
  void DeclareSurfaceLinkParameters() override;
  void DeclareOrderParameters() override;
};
