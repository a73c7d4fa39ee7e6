#pragma once
// The link corridor: the frame of one straight link from A to B (u along it, v across it, in link lengths) in
// which the outlines of an area are cut into u-monotone pieces and chained, the chains joined by junctions
// into channels, and a route searched from A's channel to B's, passing obstacles on their lower side first.
// A route gives the outline vertices the detour must wrap (contacts) and the detour itself (path nodes).

#include <cstdint>
#include <list>
#include <utility>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Machining/Linking/StayOnSurfaceNodes.h"

class EvaTessToolpathAreaClear;
struct CAreaClearCorner;

struct CProfileVertexRef {
  std::int32_t profile = -1;  // -1: no vertex
  std::int32_t vertex = -1;
};

// The vertex record a reference selects; the shared record of radius -1 for no vertex or one without records.
const CAreaClearCorner& VertexRecordOf(const EvaTessToolpathAreaClear& area, const CProfileVertexRef& ref);
// A record whose radius is not exactly -1.
bool UsableVertexRecord(const CAreaClearCorner& record);

// One u-monotone piece of an outline, stored with u increasing from its low end to its high end.
struct CCorridorPiece {
  CVector2f lowXY, highXY;
  CVector2d low, high;  // (u, v)
  CProfileVertexRef lowRef, highRef;
  bool isArc = false;
  bool clockwise = false;  // arcs: turns clockwise from low to high, i.e. lies on the upper half of its circle
  CVector2f centreXY;
  CVector2d centre;
  double radiusCorridor = 0.0;
  double radiusModel = 0.0;
  bool forward = true;  // the outline walked it with u increasing

  double VAt(double u) const;
  double UAt(double v) const;
  // Swaps its ends and reverses its direction.
  void Flip();
};

using CCorridorChain = std::list<CCorridorPiece>;

// The first piece whose high u is greater than u; the last piece when there is none.
CCorridorChain::const_iterator PieceAt(const CCorridorChain& chain, double u);
double ChainVAt(const CCorridorChain& chain, double u);

using CChainPair = std::pair<std::int32_t, std::int32_t>;  // (lower, upper)

struct CCorridorJunction {
  CCorridorJunction() = default;
  // The junction at the start of chain i, where it meets chain p, the one before it on its outline.
  CCorridorJunction(const std::vector<CCorridorChain>& chains, int i, int p);
  bool ClosesChannel(const CChainPair& pair) const;
  // The channels it opens, in order.
  std::vector<CChainPair> Opens() const;

  std::int32_t lower = 0;  // -1: a junction no pair of chains encloses
  std::int32_t upper = 0;
  double u = 0.0;
  double v = 0.0;
  bool leftEnd = false;  // both chains start here (the outline turns at its smallest u)
  bool between = false;  // the outline turns counter-clockwise here
  std::int32_t enclosingLower = 0;
  std::int32_t enclosingUpper = 0;
};

struct CCorridorChannel {
  std::int32_t lower = 0;
  std::int32_t upper = 0;
  std::int32_t fromJunction = 0;
  std::int32_t toJunction = 0;
};

struct CCorridorRouteStep {
  std::int32_t junction = -1;
  std::int32_t lower = 0;
  std::int32_t upper = 0;
  CChainPair Pair() const { return {lower, upper}; }
};

// A vertex or bulging arc of a route channel that the detour must keep its distance from.
struct CCorridorContact {
  double u = 0.0;
  CVector2f point;
  double distance = 0.0;
  bool onCeiling = false;
  // What the vertex record holds after its radius.
  CVector2d first, second;
  double span = 0.0;
};

class CLinkCorridor {
public:
  // A and B must differ; the caller keeps both alive while the corridor lives.
  CLinkCorridor(const CVector2d& a, const CVector2d& b, double margin);

  void AddLine(const CVector2f& xyA, const CVector2f& xyB, const CProfileVertexRef& refA, const CProfileVertexRef& refB);
  void AddArc(bool clockwise, const CVector2f& xyStart, const CVector2f& xyCentre, const CVector2f& xyEnd,
              const CProfileVertexRef& ref);
  // Closes one outline: its runs are joined around and zero-width runs merged into their neighbours. Every
  // outline starts chains of its own.
  void FinishChains();

  bool BuildChannels();
  bool FindRoute();
  CChainPair LocateChannel(const CVector2d& point) const;
  bool ChannelContains(int fromJunction, int lower, int upper, int toJunction, const CVector2d& point) const;
  double ChannelDistance(int fromJunction, int lower, int upper, int toJunction, const CVector2d& point) const;

  // After a successful route search.
  void CollectContacts(std::vector<CCorridorContact>& out, const EvaTessToolpathAreaClear& area) const;
  void AppendDetourMoves(CLinkPathNodeList& nodes, double minLength) const;

  CVector2d UV(const CVector2f& p) const;
  CVector2d LinkPoint(double t) const;

  const CVector2d& start;
  const CVector2d& end;
  double dx, dy;
  double lengthSquared;
  std::vector<CCorridorChain> chains;
  std::vector<CCorridorJunction> junctions;
  double margin;
  std::vector<CCorridorChannel> channels;
  std::vector<CCorridorRouteStep> route;
  // The first chain of each outline, in order.
  std::vector<std::int32_t> outlineStarts;

private:
  void AddArcPart(const CVector2d& s, const CVector2d& c, const CVector2d& e, const CVector2f& xyStart,
                  const CVector2f& xyCentre, const CVector2f& xyEnd, bool clockwise, double radiusCorridor,
                  double radiusModel, const CProfileVertexRef& ref);
  void AddPiece(const CCorridorPiece& piece);
  // The chain before chain i on its own outline.
  int PreviousOnOutline(int i) const;

  std::int32_t openOutline_ = 0;  // first chain of the outline being added
  bool outlineStarted_ = false;
};

// The smallest squared distance from the point to the chain between u0 and u1, or -1 when no piece overlaps the
// range; vFrom and vTo receive the chain's v at u0 and u1 when a piece over the range holds them.
double ChainDistanceInRange(double u0, double u1, const CCorridorChain& chain, double& vFrom, double& vTo,
                            const CVector2d& point);
