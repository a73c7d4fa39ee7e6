#pragma once
// The moves of a toolpath as a post-processor is handed them, frag by frag, each with its feed factor (1.0 =
// the programmed cutting feed); with feed-rate control on, the factors fall on arcs and before corners and
// ahead of slower moves.

#include <cmath>
#include <cstdint>
#include <vector>

#include "Database/EntityKey.h"
#include "Database/Lists.h"
#include "Geometry/Coordinates.h"

class CEntityDatabase;

struct PostMove {
  CVector3d start, end, centre;
  double radius = 0.0;
  double feedFactor = 1.0;
  bool feedRisesNext = false;
  bool cutting = false;
  bool straight = true;
  bool horizontalArc = false;
  bool verticalArc = false;
  bool helix = false;
  // Horizontal arcs: turning clockwise seen from above.
  bool clockwise = false;
  // Vertical arcs: the arc runs above its centre.
  bool aboveCentre = false;
  CEntityKey frag;

  double Length() const { return std::sqrt((end - start).Dot(end - start)); }
};

struct PostFrag {
  CEntityKey key;
  std::vector<PostMove> moves;
};

// What feed-rate control reads of the toolpath plan and its linking plan.
struct FeedrateControl {
  bool enabled = false;
  double cutterRadius = 0.0;
  double minimum = 0.0;  // fractions, from the plan's percentages
  double maximum = 1.0;
  double areaClearanceScale = 1.0;
  std::int32_t linkDirectionStyle = 0;
  bool reverseDirection = false;
  std::int32_t linkingPlanType = 0;
};

void ComputeFeedrateFactors(const FeedrateControl& control, std::vector<PostMove>& moves);
void ApplyFeedrateLookAhead(const FeedrateControl& control, std::vector<PostMove>& moves);
void MarkFeedrateRises(std::vector<PostMove>& moves);
// Consecutive moves of one frag grouped together.
std::vector<PostFrag> GroupPostMoves(std::vector<PostMove> moves);

// The moves of the frags in their order, each cutting when its frag is a cutting frag.
std::vector<PostMove> ReadFragMoves(CEntityDatabase* database, const EntityList& frags);
