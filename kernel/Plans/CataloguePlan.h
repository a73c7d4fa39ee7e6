#pragma once
// The machining plan classes of the catalogue types, until each strategy's own class takes its type number:
// each declares the inputs its strategy declares before the catalogue, then the catalogue itself.

#include <cstdint>
#include <vector>

#include "Plans/MachiningBase/MachiningBasePlan.h"
#include "UI/PlanDialogBase.h"

class CCataloguePlan : public CMachiningBasePlan {
public:
  explicit CCataloguePlan(std::int32_t planType);
};

// The input ids, in declaration order, that the strategy of a catalogue plan type declares first.
std::vector<ParameterId> CatalogueInputsOf(std::int32_t planType);

// The UV fine finishing macro plan: the parameter set of that strategy, which macros read; it computes no
// toolpath.
class CUVFineFinishingMacroPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5224;
  static constexpr std::int32_t kClassVersion = 1;
  CUVFineFinishingMacroPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // The toolpath collection "Toolpath".
  bool CreateOutputs(EvaPlan& evaluator) override;
};

// Its run: the parameters are validated as any plan's, then the run fails, saying that the plan computes nothing.
class EvaUVFineFinishingMacroPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;
};

// Its sheet: the machining page, the tool page and the link page, in that order.
class CUVFineFinishingMacroDlg : public CPlanBaseDlg {
public:
  static constexpr std::int32_t kMachiningPage = 7595, kToolPage = 7276, kLinkPage = 7274;
  CUVFineFinishingMacroDlg(CEntityDatabase* database, CEntityKey plan);
};

// Registers the plan classes in the entity factory and the plan system functions; safe to call repeatedly.
void RegisterPlanFramework();
