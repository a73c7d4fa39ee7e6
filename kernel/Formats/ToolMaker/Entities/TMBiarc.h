#pragma once
// A ToolMaker biarc: a planar curve through nodes, each span drawn as one arc, two tangent arcs or a straight
// segment. The plane's placement is its transformation matrix (the second reference), or none.

#include <vector>

#include "Formats/ToolMaker/Entities/TMBase.h"

struct TMBiarcNode {
  double x = 0.0;
  double y = 0.0;
  // Signed.
  double radius = 0.0;
  // The tangent direction in radians.
  double angle = 0.0;
  // 0: two arcs to the next node; 1: one minor arc; 2: one major arc.
  int kind = 0;
};

class TMBiarc : public TMBase {
public:
  static constexpr std::int32_t kTypeNumber = 1002;
  TMBiarc() : TMBase(kTypeNumber) {}

  void ReadFromRecord(TMRecordPtr& record, EntityList& created) override;

  CVector3d start;
  std::vector<TMBiarcNode> nodes;

protected:
  void Fields(RecordFields& fields) override;
};
