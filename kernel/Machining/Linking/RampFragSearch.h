#pragma once
// The search for the frag a small closed profile ramps on: the nearest closed frag of its source toolpath that
// is large enough and has a clear run-up (everything machined before it linked already), else the nearest large
// enough frag with a clear run-up. It keeps what it needs of the run: the order of its frags and where each
// stands, the frags linked so far, and each frag's evaluator, opened once.

#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Database/Lists.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"

class CEntityDatabase;

class RampFragSearch {
public:
  explicit RampFragSearch(CEntityDatabase* database) : database_(database) {}

  // A run's frags in machining order and by source toolpath; both must outlive the run. Forgets the last run.
  void StartRun(const EntityList& orderedFrags, const std::map<CEntityKey, EntityList>& fragGroups);
  void MarkLinked(CEntityKey frag) { linked_.insert(frag); }
  // The frag the profile p ramps on when its diameter is under minDiameter: a frag of its source toolpath (q only
  // when it is closed), a zero-length frag at the chosen one's nearest position when that is another closed
  // frag, or p itself when nothing qualifies. The time taken adds to `seconds`.
  CEntityKey Find(CEntityKey p, CEntityKey q, float minDiameter, double& seconds);

private:
  // The frags of the source toolpath of a frag, added to `out`.
  void GroupOf(CEntityKey frag, EntityList& out);
  EvaToolpathFrag& Evaluator(CEntityKey key);

  // A candidate: frag, squared distance to the small profile's start, position.
  struct Candidate {
    CEntityKey key;
    double distance = 0.0;
    CToolpathFragEnd position;
  };
  CEntityDatabase* database_;
  const EntityList* ordered_ = nullptr;
  const std::map<CEntityKey, EntityList>* groups_ = nullptr;
  // Where each ordered frag first stands in the run's order.
  std::unordered_map<CEntityKey, std::size_t> orderedIndex_;
  std::unordered_set<CEntityKey> linked_;
  EntityList group_{false};
  std::vector<Candidate> candidates_;
  // Each frag's evaluator, opened once (its profile diameter is kept with it).
  std::unordered_map<CEntityKey, EvaluatorHolder<EvaToolpathFrag>> evaluators_;
};
