#pragma once
// The area-detection plans: rest, theoretical-rest, shallow and cutter-contact areas. Each is a machining
// plan over its surfaces, within its constraint boundaries, whose only output is the boundary collection of
// the areas it finds.

#include <cstdint>
#include <initializer_list>

#include "Plans/MachiningBase/MachiningBasePlan.h"

class CAreaDetectionPlan : public CMachiningBasePlan {
public:
  static constexpr std::int32_t kClassVersion = 1;
  CAreaDetectionPlan(std::int32_t planType, std::initializer_list<ParameterId> inputs);
  void Write(EntityArchive& archive) const override;
  // Only class version 1 is read; any other is refused with message 8012.
  void Read(EntityArchive& archive) override;
  // The boundary collection "Boundaries", the plan's first output.
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class CDetectRestAreasPlan : public CAreaDetectionPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5136;
  CDetectRestAreasPlan();
};

class CDetectTheoreticalRestAreasPlan : public CAreaDetectionPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5170;
  CDetectTheoreticalRestAreasPlan();
};

class CDetectShallowAreasPlan : public CAreaDetectionPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5130;
  CDetectShallowAreasPlan();
};

class CDetectContactAreasPlan : public CAreaDetectionPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5172;
  CDetectContactAreasPlan();
};

// Theoretical rest areas whose contacts are told apart by their distance to the pencil passes of the plan's
// MachiningPassesIn: left out near them (the default) or, with WppHorizAreasReq, kept only there. Its record
// is the machining plan's own.
class CWaterlinePlusParallelPencilPassesPlan : public CMachiningBasePlan {
public:
  static constexpr std::int32_t kTypeNumber = 5225;
  CWaterlinePlusParallelPencilPassesPlan();
  bool CreateOutputs(EvaPlan& evaluator) override;
};
