#pragma once
// A surface net: points evaluated on a surface with the (u, v) of each, and two families of iso-parameter
// lines over them (constant u along v, constant v along u) that meet at the grid nodes.

#include <cstdint>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/Polylines/BoxedVertexList.h"
#include "Tessellation/Entities/TessLinearBase.h"

class CTessSimpleNet : public CTessLinearBase {
public:
  static constexpr std::int32_t kTypeNumber = 5020;
  static constexpr std::int32_t kConstantUTag = 3;
  static constexpr std::int32_t kConstantVTag = 4;
  CTessSimpleNet() : CTessLinearBase(kTypeNumber) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  // Takes copies; the entity box grows by every line of two or more words.
  void Assign(const CMsArrayView& store, const CVector2d* uv, std::size_t uvCount, const CBoxedVertexList* uLines,
              std::size_t uCount, const CBoxedVertexList* vLines, std::size_t vCount, CEntityKey source, bool flag);

  std::vector<CVector2d> parameterPairs;
  std::vector<CBoxedVertexList> constantULines;
  std::vector<CBoxedVertexList> constantVLines;
};

void WriteTessSimpleNet(EntityArchive& archive, const CTessSimpleNet& net);
// Versions 1 and 2; a line word that indexes a point the net lacks, or parameter pairs that do not match
// the points, is the archive's error 8012.
void ReadTessSimpleNet(EntityArchive& archive, CTessSimpleNet& net);
