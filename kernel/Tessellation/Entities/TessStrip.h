#pragma once
// A run of packed vertex words describing independent triangles, a triangle strip or a triangle fan over a
// surface's vertex array, with the box of its vertices so that consumers can skip it whole.

#include <cstdint>
#include <vector>

#include "Database/Archive/EntityArchive.h"
#include "Geometry/Box3f.h"

namespace StripWord {
constexpr std::uint32_t kIndexMask = 0x00FFFFFFu;
constexpr int kKindShift = 24;
constexpr int kTriangles = 1;
constexpr int kStrip = 2;
constexpr int kFan = 3;
constexpr int kSecondClassTriangles = 4;

constexpr int Index(std::uint32_t w) { return static_cast<int>(w & kIndexMask); }
constexpr int Kind(std::uint32_t w) { return static_cast<int>(w >> kKindShift); }
constexpr std::uint32_t Make(int index, int kind = 0) {
  return (static_cast<std::uint32_t>(index) & kIndexMask) | (static_cast<std::uint32_t>(kind) << kKindShift);
}
}  // namespace StripWord

struct CTessStrip {
  std::vector<std::uint32_t> words;
  CBox3f box;

  void Write(EntityArchive& archive) const;
  // Version 1 only; a count the archive cannot back or a bad version raises 8012.
  void Read(EntityArchive& archive);
};

// The vertex index of any word at or beyond `pointCount` makes the record corrupt (8012).
void CheckStripIndexes(const CTessStrip& strip, std::size_t pointCount);

// Decodes strip words into triangles and vertex visits, the one walk every reader of strips shares.
// Triangles come in the corner order of their primitive; each strip or fan vertex is visited once, each
// corner of independent triangles once per triangle.
class CStripWalk {
public:
  struct Step {
    int kind = 0;              // kind of the current primitive, 0 before the first one
    bool startsPrimitive = false;
    bool hasTriangle = false;
    int triangle[3] = {0, 0, 0};
    int visitCount = 0;        // vertices to visit for this word, in order
    int visits[3] = {0, 0, 0};
  };

  // Feeds the next word.
  Step Next(std::uint32_t word);

private:
  int kind_ = 0;
  int position_ = 0;
  int first_ = 0;
  int p2_ = 0;
  int p1_ = 0;
};

// Calls triangle(kind, a, b, c) for every triangle of the strip.
template <class TriangleFn>
void ForEachStripTriangle(const CTessStrip& strip, TriangleFn&& triangle) {
  CStripWalk walk;
  for (std::uint32_t word : strip.words) {
    const CStripWalk::Step step = walk.Next(word);
    if (step.hasTriangle) triangle(step.kind, step.triangle[0], step.triangle[1], step.triangle[2]);
  }
}

// Calls visit(index) for every vertex visit of the strip.
template <class VisitFn>
void ForEachStripVisit(const CTessStrip& strip, VisitFn&& visit) {
  CStripWalk walk;
  for (std::uint32_t word : strip.words) {
    const CStripWalk::Step step = walk.Next(word);
    for (int i = 0; i < step.visitCount; ++i) visit(step.visits[i]);
  }
}
