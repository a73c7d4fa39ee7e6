#pragma once
// The drilling cycle's evaluator: the drilling data of its drilling data plans mapped into the tool frame,
// optionally checked for a gouge of the drill or its holder against the part, and one plunge toolpath per
// hole, from the clearance above it to the depth and back.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/Curves/CutterShape.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Runtime/KString.h"

// What a gouging hole becomes: the prompt's buttons (999 omit, 1000 keep, 1001 cancel), or 1 for OK.
namespace GougeAnswer {
constexpr int Ok = 1;
constexpr int OmitHole = 999;
constexpr int KeepHole = 1000;
constexpr int Cancel = 1001;
}  // namespace GougeAnswer

// The collision prompt as a host shows it: caption, text and the buttons' string ids; returns the answer.
// The kernel shows no window: without a host hook the text is logged as a warning and the first button,
// "&Omit hole", is taken.
using GougePromptHook = std::function<int(const CString& caption, const CString& text)>;
void SetGougePromptHook(GougePromptHook hook);

class EvaDrillingCyclePlan : public EvaMachiningBasePlan {
public:
  EvaDrillingCyclePlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  bool Execute(CPlanProgress* progress) override;
  // The accepted holes in the tool frame, in plan and collection order, with the gouge check and its prompt;
  // false when the prompt was cancelled.
  bool CollectHoles(std::vector<CVector3d>& holes, CProgressScope& progress);
  // One toolpath per hole (tool frame positions), in order; true.
  bool WriteDrillingToolpaths(const std::vector<CVector3d>& holes, CProgressScope& progress);

  // The check shape of the gouge protection mode, or none when protection is off.
  std::optional<CCutterShape> BuildCheckShape(std::int32_t mode);
  // The drilling data plans of DrillingPlansIn, in order.
  EntityList DrillingDataPlans();
  // How many drop queries the gouge check ran.
  int GougeQueries() const { return gougeQueries_; }

private:
  struct Gouge {
    bool found = false;
    bool byHolder = false;
    CVector3d rest;
  };
  Gouge CheckHole(const CCutterShape& shape, std::int32_t mode, const CVector3d& p, double depth, double bodyLength);
  // The cutter's outline from the tip up, then the holder's segments.
  std::vector<CutterProfileSegment> CutterOutline();
  int gougeQueries_ = 0;
};

// The drilling data plans of a drilling cycle plan's DrillingPlansIn, in order.
EntityList DrillingDataPlansOf(CEntityDatabase* database, CEntityKey cyclePlan);

// A cycle plan with no drilling data plan gets an evaluator that only reports the missing data.
void RegisterDrillingCycleEvaluator();
