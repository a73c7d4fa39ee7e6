#pragma once
// The drilling cycle's evaluator: the drilling data of its drilling data plans mapped into the tool frame,
// each drilled to the cycle's depth but never past a floor it is known to have unless asked, optionally
// checked for a gouge of the drill or its holder against the part, and one plunge toolpath per hole, from the
// clearance above it to its depth and back.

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
// The kernel shows no window: without a host hook the hole is omitted, as the first button "&Omit hole" does,
// with a warning line that names it and where the drill or holder would cut the part.
using GougePromptHook = std::function<int(const CString& caption, const CString& text)>;
void SetGougePromptHook(GougePromptHook hook);

// One hole to drill: its top in the tool frame and how deep below it the drill goes.
struct DrillHole {
  CVector3d top;
  double depth = 0.0;
};

class EvaDrillingCyclePlan : public EvaMachiningBasePlan {
public:
  EvaDrillingCyclePlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  bool Execute(CPlanProgress* progress) override;
  // The accepted holes in the tool frame, in plan and collection order, with the gouge check and its prompt;
  // false when the prompt was cancelled.
  bool CollectHoles(std::vector<DrillHole>& holes, CProgressScope& progress);
  // One toolpath per hole, in order; true.
  bool WriteDrillingToolpaths(const std::vector<DrillHole>& holes, CProgressScope& progress);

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
  Gouge CheckHole(const CCutterShape& shape, std::int32_t mode, const DrillHole& hole, double bodyLength,
                  double allowance);
  // The cutter's outline from the tip up, then the holder's segments.
  std::vector<CutterProfileSegment> CutterOutline();
  int gougeQueries_ = 0;
};

// The drilling data plans of a drilling cycle plan's DrillingPlansIn, in order.
EntityList DrillingDataPlansOf(CEntityDatabase* database, CEntityKey cyclePlan);

// A cycle plan with no drilling data plan gets an evaluator that only reports the missing data, one whose
// DrillingPlansIn is no plan of plans one that says what it must be.
void RegisterDrillingCycleEvaluator();
