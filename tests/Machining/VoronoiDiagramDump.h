/*
 * Numbers a diagram's objects by store and position, then flattens their fields into a string of
 * raw 8-byte words without names or separators. The constructor does this in two passes: the first
 * fills where_, which Ref reads in the second, so numbering has to finish before any pointer is
 * written. The order of the writes is part of the result, so moving one changes the text and the
 * digest that DumpDigest takes from it.
 */
#pragma once
// Every field of every object of a diagram, pointers written as (store, position): equal texts are equal
// diagrams whatever memory they live in, and a change of any value or of the order of a store shows.

#include <bit>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "Machining/Voronoi/VoronoiDiagram.h"

namespace voronoi_test {

class DiagramDump {
public:
  explicit DiagramDump(const VoronoiDiagram& d) {
    uint64_t store = 0;
    const auto index = [&](const auto& objects) {
      uint64_t i = 0;
      // Store number in the high half, position in the low half: with one polygon, its nodes are
      // store 0, its sites 1, the vertices 2, so the third vertex gets 0x200000002.
      for (const auto& object : objects) where_[&object] = store << 32 | i++;
      ++store;
    };
    for (const VoronoiPolygon& polygon : d.polygons) {
      index(polygon.nodes);
      index(polygon.sites);
    }
    index(d.vertices);
    index(d.edges);
    index(d.bottlenecks);

    Add(d.attempts), Add(d.events), Add(d.profileCount), Add(d.perturbation), Add(d.boxPerimeter);
    Ref(d.startNode);
    for (const BoundaryNode* n : d.bridgeOtherNodes) Ref(n);
    for (const BoundaryNode* n : d.bridgeHoleNodes) Ref(n);
    for (const VoronoiPolygon& polygon : d.polygons) {
      Add(polygon.isHole), Ref(polygon.firstSite), Ref(polygon.extremeSite), Add(polygon.extremePoint);
      Add(polygon.extremeValue);
      for (const BoundaryNode& n : polygon.nodes) {
        Vertex(n);
        Ref(n.redirectStart), Ref(n.redirectEnd), Add(n.dir);
      }
      for (const VoronoiSite& s : polygon.sites) {
        Ref(s.start), Ref(s.end), Add(s.normalOrCentre), Add(s.offsetOrRadius), Ref(s.topVertex);
        Ref(s.topJunction), Ref(s.crossingEdgeAsRight), Ref(s.crossingEdgeAsLeft), Ref(s.sweepLeft);
        Ref(s.sweepRight), Ref(s.sweepEvent), Ref(s.mergedInto), Add(s.xoiIndex), Add(s.regionId);
        Add(s.geometryValid), Add(s.isArc), Add(s.breakMarker);
      }
    }
    for (const VoronoiVertex& v : d.vertices) Vertex(v);
    for (const VoronoiEdge& e : d.edges) {
      for (double x : e.data) Add(x);
      Ref(e.left), Ref(e.right), Ref(e.start), Ref(e.end), Ref(e.pending), Add(e.kind), Add(e.mark);
      Add(e.regionId), Add(e.branch);
    }
    for (const VoronoiVertex& v : d.bottlenecks) Vertex(v);
  }

  const std::string& Text() const { return text_; }

private:
  void Vertex(const VoronoiVertex& v) {
    Add(v.pos), Add(v.radius), Ref(v.siteA), Add(v.paramA), Ref(v.siteB), Add(v.paramB), Ref(v.siteC);
    Add(v.paramC), Ref(v.siteD), Add(v.paramD);
    for (const VoronoiEdge* e : v.edge) Ref(e);
    Ref(v.climbEnd), Add(v.kind), Add(v.xoiIndex), Add(v.regionId);
  }
  // Looks up by address. Null becomes all ones and a pointer to no numbered object all ones but
  // the last bit, so no raw address enters the text.
  void Ref(const void* p) {
    if (!p) return Add(~uint64_t(0));
    const auto it = where_.find(p);
    Add(it == where_.end() ? ~uint64_t(1) : it->second);
  }
  void Add(const CVector2d& v) { Add(v.x), Add(v.y); }
  // Compares bits, not values: 0.0 and -0.0 give different texts.
  void Add(double x) { Add(std::bit_cast<uint64_t>(x)); }
  // Widened without sign, so -1 becomes 0x00000000FFFFFFFF and stays distinct from Ref's null.
  void Add(int32_t x) { Add(static_cast<uint64_t>(static_cast<uint32_t>(x))); }
  void Add(int64_t x) { Add(static_cast<uint64_t>(x)); }
  void Add(bool x) { Add(uint64_t(x ? 1 : 0)); }
  void Add(uint64_t x) { text_.append(reinterpret_cast<const char*>(&x), sizeof x); }

  std::unordered_map<const void*, uint64_t> where_;
  std::string text_;
};

// A 64-bit FNV-1a digest of the dump, for diagrams too large to keep their dumps.
inline uint64_t DumpDigest(const VoronoiDiagram& d) {
  const DiagramDump dump(d);
  uint64_t h = 14695981039346656037ull;
  // The cast keeps bytes above 127 from being sign-extended into the upper bits where char is
  // signed.
  for (const char c : dump.Text()) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

}  // namespace voronoi_test
