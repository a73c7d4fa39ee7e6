#pragma once
// The cutting parameters plan (5194): the NC data of a finished toolpath (tool number and length, spindle,
// coolant, work offset, comment, the four feed rates, the tool and the options of variable feed-rate control)
// that post-processor scripts read by parameter id. Its output is its input plan's own toolpath collection;
// running it computes nothing.

#include <cstdint>

#include "UI/PlanDialogBase.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"

class CCuttingParametersPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5194;
  static constexpr std::int32_t kClassVersion = 1;
  CCuttingParametersPlan();

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // The `Toolpath` output of the `ToolpathIn` plan, declared as this plan's own.
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaCuttingParametersPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;
};

// The index of a toolpath type's moves into `ToolpathFeedrates`: 0 rapid, 1 ramp down, 2 cutting, 3 ramp up,
// -1 none.
std::int32_t FeedrateIndexOfToolpathType(std::int32_t type);

class CCuttingParametersDlg : public CPlanBaseDlg {
public:
  CCuttingParametersDlg(CEntityDatabase* database, CEntityKey plan);
  // Over a plan that carries its own cutting data (Load Toolpaths, UV Fine Finishing Macro) the tool number,
  // spindle, coolant and feeds take the expressions of the type's defaults plan, which read that data.
  bool OnInitDialog() override;
  void TakeCuttingDataExpressions();
};
