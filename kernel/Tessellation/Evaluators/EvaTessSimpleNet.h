#pragma once
// Shows a surface net in the parameter-plane view (draw type 8): its iso-parameter lines at z = 0. Every
// other view draws nothing.

#include "Tessellation/Entities/TessSimpleNet.h"
#include "Tessellation/Evaluators/EvaTessBase.h"

class EvaTessSimpleNet : public EvaTessBase {
public:
  static constexpr int kParameterPlaneDrawType = 8;
  EvaTessSimpleNet(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                   int depth);
  void DrawGeometry(CGLDrawContext& context, float alpha) override;
  void SpoolVertices(CVertexSink& sink) override;

private:
  const CTessSimpleNet* net_ = nullptr;  // null when the entity is not a net
};

// Walks the lines in the (u, v) plane: segment(start, end, continues, tag) per segment and arc(clockwise,
// start, centre, end, continues, tag) per planar arc; a word marked 4 lifts the pen unless drawAll.
template <class Segment, class Arc, class EndLine>
void WalkParameterLines(const std::vector<CVector2d>& uv, const std::vector<CBoxedVertexList>& lines, bool drawAll,
                        Segment&& segment, Arc&& arc, EndLine&& endLine) {
  const int lineCount = static_cast<int>(lines.size());
  auto point = [&](CGridVal w) {
    const std::size_t i = static_cast<std::size_t>(GridVal::Index(w));
    return i < uv.size() ? CVector3f(static_cast<float>(uv[i].x), static_cast<float>(uv[i].y), 0.0f) : CVector3f();
  };
  for (int l = 0; l < lineCount; ++l) {
    const std::vector<CGridVal>& words = lines[static_cast<std::size_t>(l)].words;
    int tag = lineCount + l;
    if (words.size() < 2) {
      endLine();
      continue;
    }
    bool down = false;
    for (std::size_t i = 1; i < words.size(); ++i, tag += lineCount) {
      const CGridVal w = words[i];
      const bool lifted = !drawAll && GridVal::Marker(w) == 4;
      if ((GridVal::Kind(w) & 4) == 0) {
        if (lifted) down = false;
        else segment(point(words[i - 1]), point(w), down, tag), down = true;
        continue;
      }
      if (i + 1 >= words.size()) break;
      const CGridVal end = words[i + 1];
      if (!drawAll && GridVal::Marker(end) == 4) {
        down = false;
      } else {
        if (GridVal::IsPlanarArcCentre(w))
          arc(GridVal::Kind(w) == GridVal::kClockwiseCentre, point(words[i - 1]), point(w), point(end), down, tag);
        down = true;
      }
      ++i;
    }
    endLine();
  }
}
