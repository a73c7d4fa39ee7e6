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
