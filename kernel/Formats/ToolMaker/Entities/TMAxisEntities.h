#pragma once
// The six ToolMaker items stored as thirteen reals: three points, a direction and a scalar. Their evaluators
// read Point0 as origin, apex, pole or centre, Point1 - Point0 as the axis step, Point2 - Point1 as the radius
// vector and Direction as the axis of rotation.

#include "Formats/ToolMaker/Entities/TMBase.h"

class TMAxisEntity : public TMBase {
public:
  explicit TMAxisEntity(std::int32_t typeNumber) : TMBase(typeNumber) {}

  void ReadFromRecord(TMRecordPtr& record, EntityList& created) override;

  CVector3d point0;
  CVector3d point1;
  CVector3d point2;
  CVector3d direction;
  double scalar = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};

template <std::int32_t Type>
class TMAxisEntityOf : public TMAxisEntity {
public:
  static constexpr std::int32_t kTypeNumber = Type;
  TMAxisEntityOf() : TMAxisEntity(Type) {}
};

using TMPlane = TMAxisEntityOf<1004>;
using TMCylinder = TMAxisEntityOf<1005>;
using TMCone = TMAxisEntityOf<1006>;
using TMSphere = TMAxisEntityOf<1007>;
using TMCircle = TMAxisEntityOf<1008>;
using TMLine = TMAxisEntityOf<1010>;
