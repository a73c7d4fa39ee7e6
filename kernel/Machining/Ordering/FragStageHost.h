#pragma once
// What the linker's refurbish and order stages read of the linking plan that drives them: its values, the tool
// position it stands at and the tool box set over its frags. The linking plan implements FragStageHost;
// FragStageValues holds them in plain fields for callers that fill them directly.

#include <cstdint>

#include "Geometry/Coordinates.h"
#include "Geometry/Quaternion.h"
#include "Machining/Ordering/LinkingOptions.h"

class CEntityDatabase;
class EvaToolBoxFrags;

// The passes kind of a passes plan type; -1 for a type that makes no passes.
int StrategyKindOfPlanType(std::int32_t planType);

// The refurbisher's parameters as the linking plan reads them, before conversion.
struct RefurbishParameterValues {
  bool linkRFDiscardShortPass = false;
  double linkRFMinPassLength = 0.0;
  bool linkRFDiscardSmallProfile = false;
  double linkRFMinProfileDiameter = 0.0;
  std::int32_t linkDirectionStyle = 0;
  bool linkDownMilling = false;
  double linkDMExtendStart = 0.0;
  double linkDMExtendEnd = 0.0;
  // Degrees.
  double linkDMShallowSlope = 0.0;
  double linkDMMoveBreaks = 0.0;
  std::int32_t linkDMMoveIteration = 0;
  // Percent.
  double linkDMMergePercentage = 0.0;
  bool linkRFDiscardSpikes = false;
  bool linkRGEndSpikesOnly = false;
  // Degrees.
  double linkRFMaxSpikeAngle = 0.0;
  double linkRFMaxSpikeSearchLength = 0.0;
};

// Angles to radians (by 2 pi / 360), the percentage to a fraction, the diameter to single precision and
// the style to whether it is 2 or 3.
FragRefurbishOptions ConvertRefurbishParameters(const RefurbishParameterValues& values);

class FragStageHost {
public:
  virtual ~FragStageHost() = default;
  // Where frags are opened and created.
  virtual CEntityDatabase* StageDatabase() const = 0;
  virtual const LinkingOptions& StageOptions() const = 0;
  // The tool position: the current X and Y at the safe height, through the tool rotation.
  virtual CVector3d CurrentPosition() const = 0;
  // The box set over the linker's frags; null when the linker built none.
  virtual EvaToolBoxFrags* FragToolBoxSet() const = 0;
};

class FragStageValues final : public FragStageHost {
public:
  explicit FragStageValues(CEntityDatabase* database_ = nullptr) : database(database_) {}

  CEntityDatabase* StageDatabase() const override { return database; }
  const LinkingOptions& StageOptions() const override { return options; }
  CVector3d CurrentPosition() const override { return toolRotation.Rotate(CVector3d{currentX, currentY, linkSafeZ}); }
  EvaToolBoxFrags* FragToolBoxSet() const override { return toolBoxSet; }

  CEntityDatabase* database = nullptr;
  LinkingOptions options;
  double currentX = 0.0;
  double currentY = 0.0;
  double linkSafeZ = 0.0;
  CQuaternion toolRotation;
  EvaToolBoxFrags* toolBoxSet = nullptr;
};
