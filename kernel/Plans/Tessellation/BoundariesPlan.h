#pragma once
// Plans whose result is a collection of closed XY boundaries: the shared tool and rotation parameters, the
// output collection, and the bounding box plan that makes one rectangle.

#include <cstdint>

#include "PlanFramework/PlanBase.h"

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
