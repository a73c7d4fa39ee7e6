#pragma once

#include <cstddef>
#include <memory>
#include <vector>

struct CCutterLocation;
struct CVector2d;
class CDropVisitStamps;
class EvaMachLocBasePlan;

// Drops a plan's cutter at many points on every core. Drops only read the machining model, so each part keeps
// visit marks of its own (kept from call to call: they span the whole model); each drop lands in its own slot,
// so the result is the same at any thread count.
class CPlanDropParts {
public:
  static constexpr std::size_t kBlock = 64;

  CPlanDropParts();
  ~CPlanDropParts();

  // False, with nothing dropped, when the points are too few for more than one part: the caller drops them itself.
  bool Drop(EvaMachLocBasePlan& plan, const std::vector<CVector2d>& points, std::vector<CCutterLocation>& drops);
  // The visit marks of one part, for other work of that part on the same model.
  CDropVisitStamps& Stamps(EvaMachLocBasePlan& plan, int part);

private:
  std::vector<std::unique_ptr<CDropVisitStamps>> stamps_;
};
