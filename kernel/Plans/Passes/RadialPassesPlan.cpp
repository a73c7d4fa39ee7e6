#include "Plans/Framework/JobSizeCheck.h"
#include "Plans/Passes/GridPassesPlan.h"

namespace {
constexpr std::int32_t kFocalPointX = 6889;
constexpr std::int32_t kFocalPointY = 6890;
constexpr std::int32_t kStartAngle = 6891;
constexpr std::int32_t kEndAngle = 6892;
constexpr std::int32_t kCloseRadius = 6964;
constexpr std::int32_t kFarRadius = 6965;
constexpr std::int32_t kPassesExtension = 6871;
constexpr std::int32_t kMachStepover = 6873;
}  // namespace

RadialLayout EvaRadialPassesPlan::ReadLayout() {
  RadialLayout layout;
  layout.focus = {ReadReal(kFocalPointX), ReadReal(kFocalPointY)};
  layout.extension = ReadReal(kPassesExtension);
  layout.closeRadius = ReadReal(kCloseRadius);
  layout.farRadius = ReadReal(kFarRadius);
  layout.startAngle = ReadAngle(kStartAngle);
  layout.endAngle = ReadAngle(kEndAngle);
  layout.stepover = ReadReal(kMachStepover);
  return layout;
}

void EvaRadialPassesPlan::RefuseOversizedLayout() {
  const RadialLayout layout = ReadLayout();
  CheckJobSize(kMachStepover, layout.stepover, RadialLineCount(layout), kBytesPerLinearPass, kMaxLinearPasses,
               u"passes");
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
