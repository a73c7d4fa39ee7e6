#pragma once
// The tool that boundaries, passes and toolpaths were made for: its shape, holder and rotary set-up angles.
// Angles are radians, lengths in the model's unit.

#include <cstdint>

#include "Database/Lists.h"

class EntityArchive;

namespace ToolKind {
constexpr std::int32_t None = 0;
constexpr std::int32_t FlatEnd = 1;
constexpr std::int32_t CornerRadius = 2;
constexpr std::int32_t BallEnd = 3;
constexpr std::int32_t Unset = 4;
}  // namespace ToolKind

// The shank step of a record that was never set.
constexpr std::int32_t kUnsetShankStep = 999;

struct CToolpathToolData {
  double cornerRadius = 0.0;
  double cutterDiameter = 0.0;
  double taperAngle = 0.0;
  double shaftRadius = 0.0;
  double fluteLength = 0.0;
  double shankDiameter = 0.0;
  // -1, 0 or 1: the tool's radius at the top of the flute against the shank radius.
  std::int32_t shankStep = 0;
  double bodyLength = 0.0;
  double rotationA = 0.0;
  double rotationB = 0.0;
  double rotationC = 0.0;
  RealList fluteBodyState;
  RealList shaftProfile;
  double thicknessXY = 0.0;
  double thicknessZ = 0.0;
  double holderThickness = 0.0;
  std::int32_t kind = ToolKind::None;

  CToolpathToolData() = default;
  // The kind follows from the corner radius against the tool radius.
  CToolpathToolData(double cornerRadius, double cutterDiameter, double taperAngle, double shaftRadius,
                    double fluteLength, double shankDiameter, std::int32_t shankStep, double bodyLength,
                    double rotationA, double rotationB, double rotationC, const RealList& fluteBodyState,
                    double thicknessXY, double thicknessZ, double holderThickness);
  // A record that only knows its rotary frame.
  static CToolpathToolData Unset(double rotationA, double rotationB, double rotationC);

  bool HasKind() const { return kind != ToolKind::None; }
  bool IsUnset() const { return kind == ToolKind::Unset; }
  void SetShaftProfile(const RealList& profile) { shaftProfile = profile; }

  void Write(EntityArchive& archive) const;
  void Read(EntityArchive& archive);
};

// -1, 0 or +1 as the radius at the top of the flute is above, at or below the shank radius.
std::int32_t ComputeShankStep(const CToolpathToolData& tool);

// A list of reals: its sorted flag, the count, then the values.
EntityArchive& WriteRealList(EntityArchive& archive, const RealList& list);
EntityArchive& ReadRealList(EntityArchive& archive, RealList& list);
