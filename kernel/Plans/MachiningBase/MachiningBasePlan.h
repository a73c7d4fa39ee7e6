#pragma once
// The plan entity base of every plan that works with a cutter: the shared parameter catalogue (cutter,
// surface model, trimming, steps and strategy settings), the stock-model catalogue and its own record, which
// upgrades the shaft profile limits of older plans from radii to diameters.

#include <cstdint>

#include "PlanFramework/PlanBase.h"

class CMachiningBasePlan : public CPlanBase {
public:
  static constexpr std::int32_t kClassVersion = 5;
  // The legacy plain machining plan type, built as a bare machining plan.
  static constexpr std::int32_t kMachiningPlanType = 5128;

  explicit CMachiningBasePlan(std::int32_t planType) : CPlanBase(planType) {}

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  // Declares the catalogue entries of the plan type; the plan's inputs are declared before.
  void DeclareParameters(std::int32_t planType);
  void DeclareStockParameters(std::int32_t planType);
};

// The height at which the corner radius meets the taper, as an expression over two parameters' calls.
CString FormatScaledCosineExpression(ParameterId radiusId, ParameterId angleId);
// The same height as a number (taper in degrees).
double CornerTaperBlendHeight(double radius, double taperDegrees);

// The kernel setting that keeps cutter thicknesses above minus the corner radius (default true); tests and
// the settings facade may change it.
bool RestrainNegativeThickness();
void SetRestrainNegativeThickness(bool restrain);
