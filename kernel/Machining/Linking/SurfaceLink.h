#pragma once
// The stay-on-surface link of area clearance: from a position on one fragment to a position on another of the
// same level, routed inside the cleared area by the link path and its corridor (or, where the route fails, along
// a connect movement between the end arcs), and written as one milling toolpath at the level's height. A link is
// made on the linker's context, which it reads, and its output, which stores what it writes; it holds nothing
// else, and both must outlive it.

#include <optional>

#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "Machining/Ordering/FragLinkEntry.h"

class EvaTessToolpathAreaClear;
class EvaToolpathFrag;
class LinkContext;
class LinkOutput;
class ToolpathBuilder;

// The two end arcs of a stay-on-surface link and the frags' directions at its ends.
struct CSurfaceLinkArcs {
  CVector2d A, B, dA, dB;
  CVector2d startCentre, endCentre;
  double startRadius = 0.0, endRadius = 0.0;  // signed: negative puts the centre on the side opposite the flag
  bool startSide = false, endSide = false;
};

// The circle a link ends on instead of at its end position (a helix ramp's), its radius signed as an end arc's.
struct SurfaceLinkCircle {
  CVector2d centre{};
  double radius = -1.0;
  bool sense = false;  // true clockwise
};

// What a stay-on-surface link is asked for: from position `from` of fragment `fromKey` to position `to` of
// fragment `toKey` inside `area` (no link without one). The plan's longest stay on the surface limits it unless
// `noLengthLimits`; a kind-5 record lifts that limit for the connect fallback.
struct SurfaceLinkRequest {
  EvaTessToolpathAreaClear* area = nullptr;
  const LinkRecord* record = nullptr;
  CEntityKey fromKey{};
  CToolpathFragEnd from{};
  CEntityKey toKey{};
  CToolpathFragEnd to{};
  bool noLengthLimits = false;
  std::optional<SurfaceLinkCircle> endCircle = std::nullopt;
};

class SurfaceLink {
public:
  SurfaceLink(const LinkContext& context, LinkOutput& output) : context_(context), output_(output) {}

  // Stores the link in `result`; `arrival` becomes where it meets its end (or its end circle). False when no
  // link is allowed or none clears the part.
  bool LinkOnSurface(const SurfaceLinkRequest& request, EntityList& result, CVector2d& arrival);
  // The end arcs of a link from a on `from` to b on `to`, tangent to the frags and clear of the part.
  CSurfaceLinkArcs ChooseSurfaceLinkArcs(EvaToolpathFrag& from, const CToolpathFragEnd& a, EvaToolpathFrag& to,
                                         const CToolpathFragEnd& b, EvaTessToolpathAreaClear& area,
                                         const std::optional<SurfaceLinkCircle>& endCircle);
  // The fallback where the route fails: a connect movement between the end arcs, written into `builder`.
  bool LinkOnSurfaceByConnect(ToolpathBuilder& builder, const SurfaceLinkRequest& request, EvaToolpathFrag& from,
                              EvaToolpathFrag& to, EntityList& result, CVector2d& arrival);

private:
  const LinkContext& context_;
  LinkOutput& output_;
};
