#pragma once
// Through or blind: each axis line of the holes probed from both sides with a needle-thin cutter over the
// model's tessellations; every open end of every hole becomes a hole entity whose axis points out of it.

#include <memory>
#include <set>

#include "Plans/Drilling/DetectHolesPlan.h"

// max(A.z, B.z), then y, then x, in the at-least form with the point tolerance.
struct TopLess {
  bool operator()(const HoleCandidate& x, const HoleCandidate& y) const;
};
struct GroupOrder {
  bool operator()(const HoleCandidate& x, const HoleCandidate& y) const;
};
using HoleLineGroup = std::multiset<HoleCandidate, GroupOrder>;

// The first material met along the line through `at` coming from the side `d` points to, in model
// coordinates; far beyond the model (-2e10 along d) when there is none.
class CHoleProbe {
public:
  virtual ~CHoleProbe() = default;
  virtual CVector3d FirstMaterial(const CVector3d& at, const CVector3d& d, double rMin, double rMax) = 0;
};

// The probe over the tessellations collection `tessellations`: a box set per side and line.
std::unique_ptr<CHoleProbe> MakeTessellationProbe(CEntityDatabase* database, const CEntityKey& tessellations, int depth);

void ClassifyThroughBlind(EvaDetectHolesPlan& plan, CHoleProbe& probe, const HoleLineGroup& group,
                          std::int32_t& counter, HoleDirectionStore& directions);
void ClassifyHoleGroups(EvaDetectHolesPlan& plan, CHoleProbe& probe, const HoleStore& holes, std::int32_t& counter,
                        HoleDirectionStore& directions, CPlanProgress* progress);
