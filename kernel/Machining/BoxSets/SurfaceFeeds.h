#pragma once
// The feeds of the surface walk that serve consumers outside the machining core: the weave of the area engine,
// picking along a ray and the VRML writer. The consumers come with their own subsystems; these feeds need only
// the operations named here.

#include "Geometry/Box3f.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Evaluators/EvaSurfaceCollection.h"
#include "Tessellation/Evaluators/SurfaceFeeding.h"

// What the weave feed needs of a weave: its box and its triangle operation (which ignores triangles that miss
// the box or stay at or below the weave's level).
class CWeaveFeedTarget {
public:
  virtual ~CWeaveFeedTarget() = default;
  virtual const CBox3f& WeaveBox() const = 0;
  virtual void AddTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c) = 0;
};

namespace feeding {

// Triangles only; units whose box is set and misses the weave's box are left out.
class CWeaveFeed {
public:
  explicit CWeaveFeed(CWeaveFeedTarget& weave) : weave_(weave) {}
  bool Accept(const CBox3f& box) const { return box.count == 0 || box.Intersects(weave_.WeaveBox()); }
  void OnTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int, int) { weave_.AddTriangle(a, b, c); }

private:
  CWeaveFeedTarget& weave_;
};

}  // namespace feeding

// One surface into the weave.
inline void FeedWeaveSurface(CWeaveFeedTarget& weave, EvaTessArea* surface, bool verticesOnly) {
  feeding::CWeaveFeed feed(weave);
  FeedSurface(feed, surface, verticesOnly);
}

// The stock that earlier toolpaths left, attached to the collection's machining model, into the weave.
inline void FeedWeaveAttachedStock(CWeaveFeedTarget& weave, EvaSurfaceCollection& collection) {
  if (auto* set = dynamic_cast<EvaBoxSet*>(&collection))
    if (CAttachedStockModel* stock = set->AttachedStock()) stock->FeedWeave(weave);
}

// Every member of the collection (progress i / count before member i), those with a box that misses the weave's
// left out, then the stock that earlier toolpaths left.
inline void FeedWeaveCollection(CWeaveFeedTarget& weave, EvaSurfaceCollection& collection, CProgressScope& progress) {
  feeding::CWeaveFeed feed(weave);
  ForEachFedMember(
      collection, &progress, [&](const CBox3f& box) { return feed.Accept(box); },
      [&](EvaTessArea& area) { FeedSurface(feed, &area, false); });
  FeedWeaveAttachedStock(weave, collection);
}

namespace feeding {

// The pick ray's operations with its edges-only switch turned into the walk's pass switches.
template <class Ray>
class CPickFeed {
public:
  explicit CPickFeed(Ray& ray) : ray_(ray) {}
  bool Accept(const CBox3f& box) { return ray_.Accept(box); }
  bool VertexPass() const { return !ray_.edgesOnly; }
  bool TrianglePass() const { return !ray_.edgesOnly; }
  void OnVertex(const CVector3f& v, int tag) { ray_.OnVertex(v, tag); }
  void OnTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int kind, int tag) {
    ray_.OnTriangle(a, b, c, kind, tag);
  }
  void OnEdge(const CVector3f& a, const CVector3f& b, bool continues, int tag) { ray_.OnEdge(a, b, continues, tag); }
  void OnElementEdge(const CAreaEdge& e) { ray_.OnElementEdge(e); }
  void OnElementFacet(const CAreaEdgeView& v) { ray_.OnElementFacet(v); }

private:
  Ray& ray_;
};

// The VRML writer takes triangles and strip breaks only, and every unit. Stock pieces with their own points go
// to its stock colour hook, and only those whose piece word carries the cut-pair flag (bit 15).
template <class Writer>
class CVRMLFeed {
public:
  explicit CVRMLFeed(Writer& writer) : writer_(writer) {}
  bool Accept(const CBox3f&) const { return true; }
  void OnTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int kind, int tag) {
    writer_.OnTriangle(a, b, c, kind, tag);
  }
  void OnStockPiece(const CVector3f& a, const CVector3f& b, const CVector3f& c, int colour, std::uint16_t word) {
    if (word & kCutPairFlag) writer_.OnStockColour(a, b, c, colour);
  }
  void BreakStrip() { writer_.BreakStrip(); }

private:
  static constexpr std::uint16_t kCutPairFlag = 0x8000;
  Writer& writer_;
};

}  // namespace feeding

// The pick feed: a ray (Accept, OnVertex, OnTriangle, OnEdge, OnElementEdge, OnElementFacet and its edgesOnly
// switch) over the collection's members; the switch is set when the collection is drawn in mode 14 or 15. Facets
// are found only on surfaces with an edge table.
template <class Ray>
void FeedPickCollection(Ray& ray, EvaSurfaceCollection& collection, int drawType) {
  ray.edgesOnly = drawType == 14 || drawType == 15;
  feeding::CPickFeed<Ray> feed(ray);
  CProgressScope silent = CProgressScope::ConstructSilent();
  ForEachFedMember(
      collection, &silent, [&](const CBox3f& box) { return feed.Accept(box); },
      [&](EvaTessArea& area) {
        if (area.Edges().empty()) {
          FeedSurface(feed, &area, false);
          return;
        }
        if (!ray.edgesOnly) FeedSurface(feed, &area, true);
        FeedEdgeTable(feed, area, true, !ray.edgesOnly);
      });
}

// The VRML feed of one surface: a writer with OnTriangle, BreakStrip and the stock colour hook OnStockColour.
template <class Writer>
void FeedVRMLSurface(Writer& writer, EvaTessArea* surface) {
  feeding::CVRMLFeed<Writer> feed(writer);
  FeedSurface(feed, surface, false);
}
