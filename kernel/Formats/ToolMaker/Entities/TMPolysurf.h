#pragma once
// ToolMaker polynomial patch surfaces: a grid of nodes (a = 0..NU, b = 0..NV, node index a (NV + 1) + b), each
// with a position, two tangents, a twist and four span factors. The tabulated curve, the ruled surface and the
// surface of revolution share the grid; the last adds its axis.

#include <vector>

#include "Formats/ToolMaker/Entities/TMBase.h"

class TMPolysurf : public TMBase {
public:
  static constexpr std::int32_t kTypeNumber = 1003;
  explicit TMPolysurf(std::int32_t typeNumber = kTypeNumber) : TMBase(typeNumber) {}

  void ReadFromRecord(TMRecordPtr& record, EntityList& created) override;

  std::size_t NodeIndex(int a, int b) const {
    return static_cast<std::size_t>(a) * (static_cast<std::size_t>(nv) + 1) + static_cast<std::size_t>(b);
  }
  // Whether every array holds (NU + 1)(NV + 1) nodes.
  bool IsComplete() const;

  int nu = 0;
  int nv = 0;
  std::vector<CVector3d> points;
  std::vector<CVector3d> tangentsU;
  std::vector<CVector3d> tangentsV;
  std::vector<CVector3d> twists;
  std::vector<double> outFactorU;
  std::vector<double> inFactorU;
  std::vector<double> outFactorV;
  std::vector<double> inFactorV;

protected:
  // The grid of the record (no trailer).
  void ReadGrid(TMRecordPtr& record);
  void Fields(RecordFields& fields) override;
};

// A grid part of a derived kind: version 1, then the polynomial surface record.
template <std::int32_t Type>
class TMPolysurfKind : public TMPolysurf {
public:
  static constexpr std::int32_t kTypeNumber = Type;
  TMPolysurfKind() : TMPolysurf(Type) {}

protected:
  void Fields(RecordFields& fields) override;
};

using TMTabcyl = TMPolysurfKind<1011>;
using TMRulsurf = TMPolysurfKind<1017>;

class TMRevsurf : public TMPolysurf {
public:
  static constexpr std::int32_t kTypeNumber = 1012;
  TMRevsurf() : TMPolysurf(kTypeNumber) {}

  void ReadFromRecord(TMRecordPtr& record, EntityList& created) override;

  CVector3d axisDirection;
  CVector3d axisPoint;

protected:
  void Fields(RecordFields& fields) override;
};
