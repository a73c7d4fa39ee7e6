#include "compute/PlanRefusals.h"

#include <algorithm>

#include "base/MainMessages.h"
#include "compute/MacroWriter.h"
#include "compute/StrategyTable.h"

namespace {

// The box is kept in floats: a floor at the billet's bottom may round a little below it.
constexpr double kBilletBottomTolerance = 0.001;

// The kernel is given a radius and a ball or flat tip: any other shape is cut as a flat end mill of its diameter.
bool CutAsFlat(TCutterTypes type) {
  switch (type) {
    case TCutterTypes::ctDrill:
    case TCutterTypes::ctCentreDrill:
    case TCutterTypes::ctTapered:
    case TCutterTypes::ctDove:
    case TCutterTypes::ctTee:
    case TCutterTypes::ctEngrave: return true;
    default: return false;  // flat and ball cutters, and an undefined type, which the tool editor shows as flat
  }
}

bool IsCut(TCNCMoveType type) {
  return type == TCNCMoveType::cncZFeed || type == TCNCMoveType::cncContourMove ||
         type == TCNCMoveType::cncRoughingMove || type == TCNCMoveType::cncContourArc;
}

// How far below the billet's top the plan's cuts reach; 0 when none goes below it.
double DeepestCut(const TMachiningData& plan) {
  double deepest = 0;
  for (const TCNCMove& move : plan.Path())
    if (IsCut(move.CNCMovetype) && IsPlaced(move.EndV)) deepest = std::max(deepest, -static_cast<double>(move.EndV.Z));
  return deepest;
}

}  // namespace

QString PlanRatesRefusal(int number, const QString& description, double feed, int speed) {
  // A feed of 0 writes moves that no control runs, or one that plunges at whatever feed it had; a speed of 0
  // cuts with the spindle stopped.
  if (!(feed > 0)) return MainMessage(TMainMessage::PlanWithoutFeed).arg(number).arg(description);
  if (speed <= 0) return MainMessage(TMainMessage::PlanWithoutSpeed).arg(number).arg(description);
  return {};
}

QString PlanToolRefusal(int number, const TMachiningParams& params, const TToolOffsets& tools,
                        const QString& toolTable) {
  // A tool the table lacks would be cut with another tool's shape under its own number.
  if (params.ToolNum >= 1 && params.ToolNum <= tools.Count()) return {};
  return MainMessage(TMainMessage::PlanToolMissing)
      .arg(number)
      .arg(params.Description)
      .arg(params.ToolNum)
      .arg(toolTable.isEmpty() ? tools.CurrentFile() : toolTable)
      .arg(tools.Count());
}

QString PlanBoxRefusal(int number, const QString& description, const TPlanBox& box, const TGuardBillet& billet) {
  // The kernel knows the model, not the billet: it cuts down to the box's floor wherever the model lets it.
  if (!(billet.Z > 0) || !(box.Min.Z < -billet.Z - kBilletBottomTolerance)) return {};
  return MainMessage(TMainMessage::PlanBelowBillet)
      .arg(number)
      .arg(description)
      .arg(static_cast<double>(box.Min.Z))
      .arg(-billet.Z);
}

QString PlanRefusal(int number, const TMachiningParams& params, const TToolOffsets& tools,
                    const TGuardBillet& billet, const QString& toolTable) {
  QString refusal = PlanRatesRefusal(number, params.Description, params.Feed, params.Speed);
  if (refusal.isEmpty()) refusal = PlanToolRefusal(number, params, tools, toolTable);
  // A box by rule is worked out on the model as placed, which lies in the billet; custom bounds are cut as set.
  if (refusal.isEmpty() && params.BoundaryStyle == TBoundaryStyle::bsCustom)
    refusal = PlanBoxRefusal(number, params.Description, {params.BoundsMin, params.BoundsMax}, billet);
  return refusal;
}

QStringList PlanWarnings(int number, const TMachiningData& plan, const TToolOffsets& tools,
                         const TGuardBillet& billet) {
  QStringList warnings;
  const TMachiningParams& p = plan.MachiningParams;
  const TToolData& tool = tools.GetItemData(p.ToolNum);
  // The tool's centre keeps to the box: within a diameter of the billet it still clears the billet's edge.
  const double diameter = 2 * TMacroTool::From(tool).Radius;
  const double past = std::max({-static_cast<double>(p.BoundsMin.X), -static_cast<double>(p.BoundsMin.Y),
                                p.BoundsMax.X - billet.X, p.BoundsMax.Y - billet.Y});
  if (billet.X > 0 && billet.Y > 0 && past > diameter)
    warnings << MainMessage(TMainMessage::PlanBeyondBillet)
                    .arg(number)
                    .arg(p.Description)
                    .arg(static_cast<double>(p.BoundsMin.X))
                    .arg(static_cast<double>(p.BoundsMax.X))
                    .arg(static_cast<double>(p.BoundsMin.Y))
                    .arg(static_cast<double>(p.BoundsMax.Y))
                    .arg(billet.X)
                    .arg(billet.Y)
                    .arg(diameter);
  // The kernel is given flutes and a body long enough for any cut, whatever the tool has.
  if (StrategyOf(plan.MachiningType).Uses(pcStepDown) && tool.FluteLength() > 0 && p.StepDown > tool.FluteLength())
    warnings << MainMessage(TMainMessage::PlanStepDownPastFlutes)
                    .arg(number)
                    .arg(p.Description)
                    .arg(p.StepDown)
                    .arg(p.ToolNum)
                    .arg(tool.FluteLength());
  if (const double depth = DeepestCut(plan); tool.Length() > 0 && depth > tool.Length())
    warnings << MainMessage(TMainMessage::PlanDeeperThanTool)
                    .arg(number)
                    .arg(p.Description)
                    .arg(depth)
                    .arg(p.ToolNum)
                    .arg(tool.Length());
  if (CutAsFlat(tool.ToolType()))
    warnings << MainMessage(TMainMessage::PlanToolCutAsFlat)
                    .arg(number)
                    .arg(p.Description)
                    .arg(p.ToolNum)
                    .arg(TCutterTypeNames[static_cast<std::size_t>(tool.ToolType())])
                    .arg(diameter);
  return warnings;
}
