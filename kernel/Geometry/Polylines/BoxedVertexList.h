#pragma once
// A list of full vertex words with the caller's tag and the box of its points: the loops of tessellated
// linear entities and of regions to be filled.

#include <cstdint>
#include <vector>

#include "Geometry/Box3f.h"
#include "Geometry/GeometryArchive.h"
#include "Geometry/GridVal.h"

struct CBoxedVertexList {
  std::vector<CGridVal> words;
  std::int32_t tag = 0;
  CBox3f box;
};

// The box record as the geometry records embed it.
void WriteBoxRecord(CGeometryArchive& archive, const CBox3f& box);
CBox3f ReadBoxRecord(CGeometryArchive& archive);

// Old records marked line vertices with kinds 1, 3, 9 and 11; today they are plain vertices whose marker
// nibble keeps only the two meanings still in use.
CGridVal UpgradeVersionOneVertexWord(CGridVal w);

CGeometryArchive& operator<<(CGeometryArchive& archive, const CBoxedVertexList& list);
// Versions 1 and 2; anything else, or an impossible word count, raises message 8012 and leaves the list as it was.
CGeometryArchive& operator>>(CGeometryArchive& archive, CBoxedVertexList& list);

// Raises message 8012 when a word refers to a point the store does not have.
void CheckVertexListAgainstStore(const CBoxedVertexList& list, int pointCount);
