#include <algorithm>

#include "PlanFramework/JobSizeCheck.h"
#include "Plans/Passes/GridPassesPlan.h"
#include "Runtime/Ids.h"

RadialLayout EvaRadialPassesPlan::ReadLayout() {
  RadialLayout layout;
  layout.focus = {ReadReal(ParameterId::RadialFocalPointX), ReadReal(ParameterId::RadialFocalPointY)};
  layout.extension = ReadReal(ParameterId::PassesExtension);
  layout.closeRadius = ReadReal(ParameterId::RadialCloseRad);
  layout.farRadius = ReadReal(ParameterId::RadialFarRad);
  layout.startAngle = ReadAngle(ParameterId::RadialStartAngle);
  layout.endAngle = ReadAngle(ParameterId::RadialEndAngle);
  layout.stepover = ReadReal(ParameterId::MachStepover);
  return layout;
}

void EvaRadialPassesPlan::RefuseOversizedLayout() {
  const RadialLayout layout = ReadLayout();
  const auto linesAt = [layout](double stepover) {
    RadialLayout at = layout;
    at.stepover = stepover;
    return RadialLineCount(at);
  };
  const double lines = RadialLineCount(layout);
  CheckJobSize(ParameterId::MachStepover, layout.stepover, lines, kBytesPerLinearPass, kMaxLinearPasses, u"passes",
               linesAt);
  // Each line runs from the close radius to the far one, both moved out by the extension.
  const double extension = std::max(layout.extension, 0.0);
  const double length = layout.farRadius + extension - std::max(layout.closeRadius - extension, 0.0);
  const double step = ReadReal(ParameterId::MaxHorizontalStepChange);
  RefuseTooManyPassDrops(lines, length, step);
  // Every line keeps a point at least every longest step: near the focus the lines crowd together, so a fine
  // stepover makes far more points than the passes apart at the far radius suggest.
  const double pointsPerLine = step > 0.0 ? length / step + 1.0 : 2.0;
  CheckJobSize(ParameterId::MachStepover, layout.stepover, lines * pointsPerLine, kBytesPerPassPoint, kMaxPassPoints,
               u"points", [&](double stepover) { return linesAt(stepover) * pointsPerLine; });
  WarnOfLargeProgram(GetDatabase(), Plan().GetTypeNumber(), ParameterId::MachStepover, layout.stepover,
                     lines * pointsPerLine);
}

void EvaRadialPassesPlan::LayOutLines(GridLineStore& store) { LayOutRadialLines(store, ReadLayout()); }

void EvaRadialPassesPlan::LinkGroupOutputs(std::size_t group) {
  LinkToPreviousGroup(group);
  if (group + 1 != grid_.groups.size()) return;
  CEntityKey first, last;
  for (const CEntityKey& key : groupToolpaths) {
    if (key.IsNull()) continue;
    if (first.IsNull()) first = key;
    last = key;
  }
  // A single stored pass is not its own successor.
  if (!first.IsNull() && first != last) AddPassPrecedence(last, first);
}
