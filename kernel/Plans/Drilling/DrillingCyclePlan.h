#pragma once
// The drilling cycle plan: the drilling data of one or more drilling data plans drilled with one drilling
// tool. Its cycle kind and values are for the post-processor; the plan itself writes one plunge per hole.

#include <cstdint>

#include "Plans/MachiningBase/MachiningBasePlan.h"

class CDrillingCyclePlan : public CMachiningBasePlan {
public:
  static constexpr std::int32_t kTypeNumber = 5222;
  static constexpr std::int32_t kClassVersion = 1;
  CDrillingCyclePlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // "MachiningPasses" and the omitted holes, "DrillingRemovedData".
  bool CreateOutputs(EvaPlan& evaluator) override;
};

namespace DrillingCycleIds {
constexpr std::int32_t DrillingPlansIn = 7547;
constexpr std::int32_t CycleType = 7548;
constexpr std::int32_t Depth = 7542;
constexpr std::int32_t PeckDepth = 7543;
constexpr std::int32_t SetUpClearance = 7555;
constexpr std::int32_t Dwell = 7557;
constexpr std::int32_t BoringOffset = 7558;
constexpr std::int32_t TappingPitch = 7559;
constexpr std::int32_t GougeProtection = 7591;
constexpr std::int32_t GougeProtectionOffset = 7606;
constexpr std::int32_t ToolTipAngle = 7602;
constexpr std::int32_t ToolTipLength = 7642;
constexpr std::int32_t CornerRadius = 6845;
constexpr std::int32_t CutterDiameter = 7275;
constexpr std::int32_t TaperAngle = 6995;
constexpr std::int32_t FluteDiameter = 7386;
constexpr std::int32_t ShankDiameter = 7274;
constexpr std::int32_t CutterDiameterAdjusted = 7459;
constexpr std::int32_t FluteLength = 7000;
constexpr std::int32_t BodyLength = 6996;
constexpr std::int32_t HolderDefinition = 6968;
constexpr std::int32_t HolderThickness = 6998;
constexpr std::int32_t ThicknessXY = 7457;
constexpr std::int32_t ThicknessZ = 7456;
constexpr std::int32_t ShaftRadius = 6846;
constexpr std::int32_t MachiningPasses = 6832;
constexpr std::int32_t RemovedData = 7588;
constexpr std::int32_t CollectionOfPlansIn = 6775;
}  // namespace DrillingCycleIds
