#pragma once
// Plans whose result is a collection of closed XY boundaries: the shared tool and rotation parameters, the
// output collection, and the bounding box plan that makes one rectangle.

#include <cstdint>

#include "Plans/Framework/PlanBase.h"

namespace BoundaryPlanIds {
constexpr std::int32_t Boundaries = 6980;
constexpr std::int32_t BoundariesIn = 7010;
constexpr std::int32_t Surfaces = 6831;
constexpr std::int32_t Extents = 6758;
// The box plan's own parameter names; the string table holds them at these ids.
constexpr std::int32_t OffsetDistance = 64001;
constexpr std::int32_t XMin = 64002;
constexpr std::int32_t XMax = 64003;
constexpr std::int32_t YMin = 64004;
constexpr std::int32_t YMax = 64005;
constexpr std::int32_t ZMin = 64006;
constexpr std::int32_t ZMax = 64007;
constexpr std::int32_t XLength = 64008;
constexpr std::int32_t YLength = 64009;
constexpr std::int32_t ZLength = 64010;
constexpr std::int32_t XCenter = 64011;
constexpr std::int32_t YCenter = 64012;
constexpr std::int32_t ZCenter = 64013;
constexpr std::int32_t InputIsLoadToolpathsPlan = 64014;
}  // namespace BoundaryPlanIds

namespace ToolParameterIds {
constexpr std::int32_t CutterDiameter = 7275;
constexpr std::int32_t CutterDiameterAdjusted = 7459;
constexpr std::int32_t CornerRadius = 6845;
constexpr std::int32_t TaperAngle = 6995;
constexpr std::int32_t IsBallNosed = 6772;
constexpr std::int32_t ShaftRadius = 6846;
constexpr std::int32_t FluteLength = 7000;
constexpr std::int32_t ShankDiameter = 7274;
constexpr std::int32_t BodyLength = 6996;
constexpr std::int32_t Thickness = 6851;
constexpr std::int32_t ThicknessXY = 7457;
constexpr std::int32_t ThicknessZ = 7456;
constexpr std::int32_t FlatRadius = 6782;
constexpr std::int32_t HolderDefinition = 6968;
constexpr std::int32_t HolderThickness = 6998;
constexpr std::int32_t FluteBodyState = 7387;
constexpr std::int32_t DisplayARotation = 7614;
constexpr std::int32_t DisplayBRotation = 7615;
constexpr std::int32_t DisplayCRotation = 7616;
constexpr std::int32_t DisplayGlobalRotation = 7617;
constexpr std::int32_t PreferredRotationModel = 7618;
constexpr std::int32_t ARotation = 6833;
constexpr std::int32_t BRotation = 6834;
constexpr std::int32_t CRotation = 7427;
}  // namespace ToolParameterIds

class CBoundariesPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5159;
  static constexpr std::int32_t kEditableTypeNumber = 5160;
  static constexpr std::int32_t kClassVersion = 1;

  // The plain boundaries plan: publishes the collection given as BoundariesIn.
  CBoundariesPlan();
  // The base of the other boundary plans: tool parameters only.
  explicit CBoundariesPlan(std::int32_t planType);

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // Boundaries: the input collection for the plain plan, a new collection for the others.
  bool CreateOutputs(EvaPlan& evaluator) override;

  void DeclareToolParameters();
  void DeclareRotationParameters();

protected:
  void WriteBoundariesRecord(EntityArchive& archive) const;
  void ReadBoundariesRecord(EntityArchive& archive);
};

class CBoundingBoxPlan : public CBoundariesPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5157;
  static constexpr std::int32_t kClassVersion = 1;

  CBoundingBoxPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};
