#pragma once
// ToolMaker NURB curves and surfaces: knots, control points and weights as stored (curve knots -p .. n,
// surface knots -p .. n + 1 in each direction; surface control point (i, j) at i (nv + 1) + j).

#include <vector>

#include "Formats/ToolMaker/Entities/TMBase.h"

class TMNurbCurve : public TMBase {
public:
  static constexpr std::int32_t kTypeNumber = 1024;
  TMNurbCurve() : TMBase(kTypeNumber) {}

  void ReadFromRecord(TMRecordPtr& record, EntityList& created) override;

  int entryCount1 = 0;
  int lastIndex = 0;
  int degree = 0;
  int spanCount = 1;
  int polynomial = 0;
  std::vector<double> knots;
  std::vector<double> weights;
  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> z;

protected:
  void Fields(RecordFields& fields) override;
};

class TMNurbSurface : public TMBase {
public:
  static constexpr std::int32_t kTypeNumber = 1025;
  TMNurbSurface() : TMBase(kTypeNumber) {}

  void ReadFromRecord(TMRecordPtr& record, EntityList& created) override;

  int entryCount1 = 0;
  int entryCount2 = 0;
  int lastIndexU = 0;
  int lastIndexV = 0;
  int degreeU = 0;
  int degreeV = 0;
  int spanCountU = 1;
  int spanCountV = 1;
  int polynomial = 0;
  std::vector<double> knotsU;
  std::vector<double> knotsV;
  std::vector<double> weights;
  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> z;

protected:
  void Fields(RecordFields& fields) override;
};
