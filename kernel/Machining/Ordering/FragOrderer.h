#pragma once
// The second linker stage: one cluster of frags put into machining order. The orderer prefers a frag that
// continues the one cut last, then the rest of its bunch, then a fresh start and then whatever is left, holds
// a frag back while frags that must come first still wait, and writes for every emitted frag the link entry
// that tells the frag linker how to reach it. Searches over the whole cluster and the closeness sweeps of the
// set-up go through spatial indexes that give exactly the answers of the plain scans, which stay selectable.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Database/Lists.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Ordering/FragLinkEntry.h"
#include "Machining/Ordering/FragOrderPairSet.h"
#include "Machining/Ordering/FragStageHost.h"

class CEntityDatabase;
class CProgressScope;
class EvaFragAdjacency;
class EvaToolBoxFrags;
class FragNearestIndex;

// Adds the keys by the list's rule: appended to an unsorted list, merged into a sorted one.
void AddKeys(EntityList& out, const EntityList& in);

// The Z levels of a cluster, lowest first; whole levels are cut from the top down.
class FragLevels {
public:
  // Levels of equal height (exact comparison), keys ascending within a level.
  void Build(const std::vector<std::pair<double, CEntityKey>>& heightsAndKeys);
  // True when p waits for the levels above its own; the keys of the level just above p's go to out.
  bool AdvancePast(CEntityKey p, EntityList& out);
  // As AdvancePast without listing the keys.
  bool Advance(CEntityKey p);
  bool HasLevels() const { return !levels.empty(); }
  // The level holding p; -1 for none.
  int LevelOf(CEntityKey p) const;

  std::vector<EntityList> levels;
  int current = -1;
  std::unordered_map<CEntityKey, int> levelOf;
};

// Counts that show what the ordering cost.
struct FragOrderStatistics {
  std::int64_t closenessTests = 0;
  std::int64_t closenessCacheHits = 0;
  std::int64_t accurateSearches = 0;
  std::int64_t sweptPairs = 0;
};

class FragOrderer {
public:
  // plainScans: the whole-cluster searches and closeness sweeps compare every candidate instead of asking
  // the indexes; the answers are the same.
  FragOrderer(const FragStageHost& linker, const EntityList& cluster, const EvaFragAdjacency& adjacencyTree,
              CProgressScope& progress, bool plainScans = false);
  ~FragOrderer();
  FragOrderer(const FragOrderer&) = delete;
  FragOrderer& operator=(const FragOrderer&) = delete;

  void OrderAll(CProgressScope& progress);
  // False once the cluster is finished (after appending the closing entry outside simple order).
  bool NextFrag();

  // Choice (the plain searches over candidate lists).
  void Nearest(const CVector3d& point, const EntityList& candidates, double& best, CEntityKey& choice);
  void Farthest(const CVector3d& point, const EntityList& candidates, double& best, CEntityKey& choice);
  void NearestFromEnd(CEntityKey fragKey, const EntityList& candidates, double& best, CEntityKey& choice);
  EntityList ContinuationCandidates(CEntityKey p);
  EntityList Continuations(CEntityKey p);
  CEntityKey BunchCandidates();
  CEntityKey FreshCandidates();
  CEntityKey ResolvePrerequisites(CEntityKey c, EntityList& candidates);

  // Relations.
  bool AreClose(CEntityKey a, CEntityKey b, double distance, bool inXY, bool accurate, bool useCache);
  bool AdjacentLevelOverlap(CEntityKey a, CEntityKey b);
  void BuildOverlapMaps(CProgressScope& progress);
  void SameLevelNeighbours(CEntityKey p, EntityList& out);
  void LevelBunch(CEntityKey p, EntityList& out);
  const EntityList& BunchOf(CEntityKey seed);
  void FragsOfLevels(const EntityList& levelKeys, EntityList& out) const;
  void NeighbourLevelFrags(bool before, CEntityKey p, EntityList& out) const;
  bool Heading(CEntityKey p) const;

  // Prerequisites and levels.
  bool IsBlocked(CEntityKey p, bool verbose);
  bool HasOpenPrerequisites(CEntityKey p);
  void GatherPrerequisites(CEntityKey p, EntityList& out);
  EntityList AreaPrerequisites(CEntityKey p);
  void PrerequisiteClosure(CEntityKey p, EntityList& out);
  CEntityKey ResolveBlocked(CEntityKey c);
  // Logs a frag cut while it is held back.
  CEntityKey ForbiddenFrag(CEntityKey c);
  void PairedPolylines(CEntityKey p, bool otherFirst, EntityList& out);
  void PolylineCodeNeighbours(CEntityKey p, std::int32_t code, EntityList& out);
  bool AllPolylinesCoded(CEntityKey toolpathKey);
  // The frags of paired polylines (and, on a coded toolpath, of code-31 polylines for a code-30 frag) that
  // are also same-level neighbours.
  EntityList PairedNeighbours(CEntityKey p);

  // Emission.
  void Emit(CEntityKey p);
  CEntityKey SurfaceRampLink(CEntityKey e, CEntityKey m, FragLinkEntry& entry);

  // Nearby caches.
  void MakeMapNearbyCaches(CProgressScope& progress);

  bool IsEmitted(CEntityKey key);
  // The shared evaluator of a cluster frag, or a new one for a frag made by emission.
  EvaluatorHolder<EvaToolpathFrag> GetEvaluator(CEntityKey key) const;
  const FragOrderStatistics& Statistics() const { return statistics_; }

  // What the ordering leaves: the cluster's frags in cutting order, with the link entries between them.
  const EntityList& Ordered() const { return output_; }
  const std::vector<FragLinkEntry>& LinkEntries() const { return linkEntries_; }
  // The overlap lists of a frag ahead (in the heading) and behind (against it); a cluster frag's through its
  // index once the maps are built.
  EntityList& AheadOf(CEntityKey p);
  EntityList& BehindOf(CEntityKey p);
  // Whether the nearby caches are made, and a toolpath's: for each of its frags the near frags, itself first.
  bool NearbyReady() const { return nearbyReady_; }
  const std::vector<EntityList>& NearbyListsOf(CEntityKey toolpath) const { return nearbyCacheMap_.at(toolpath); }

private:
  // What the orderer reads of a cluster frag, taken once at set-up.
  struct FragFacts {
    CEntityKey source;
    CEntityKey level;
    std::int32_t sourceType = 0;
    std::int32_t polylineIndex = 0;
    bool closed = false;
    bool reversed = false;
    CBox3f box;
    CVector3d start;
    CVector3d end;
  };

  int IndexOf(CEntityKey key) const;
  // The nearby list of a cluster frag (itself first), or null when the caches hold none for it.
  const EntityList* NearbyListOf(CEntityKey p);
  const FragFacts& Facts(CEntityKey key) const;
  static FragFacts ReadFacts(const CToolpathFrag& frag);
  bool IsAreaFrag(CEntityKey key) const;
  bool IsAreaClearFrag(CEntityKey key) const;
  bool EffectiveReversal(CEntityKey p) const;
  CVector3d CurrentPoint() const;
  CVector3d EndPointOf(CEntityKey key) const;
  CVector3d StartPointOf(CEntityKey key) const;
  double ApproachDistance(const CVector3d& point, CEntityKey key) const;
  void Choose(const CVector3d& point, CEntityKey key, double& best, CEntityKey& choice, bool farthest);
  EntityList NotEmitted(const EntityList& list);
  // The nearest not yet emitted frag of the index passing the filter; ties go to the smaller key.
  template <class Accept>
  CEntityKey IndexedNearest(FragNearestIndex& index, const CVector3d& point, Accept accept);
  bool SweptApart(CEntityKey a, CEntityKey b) const;
  void MarkEmittedInIndexes(CEntityKey p);
  bool LevelsAboveWait(CEntityKey p) const;
  // levelsFrom non-null: the whole levels from the current one up are not listed; it gets the first of them
  // (-1 for none).
  void PrerequisiteClosure(CEntityKey p, EntityList& out, int* levelsFrom);
  std::vector<EntityList> BuildPolylineGroups(CEntityKey toolpathKey, const EntityList& frags) const;
  bool FragsClose(CEntityKey a, CEntityKey b, double squaredDistance, bool inXY, bool quick);
  // The frags reached from `seed` in one to `roundLimit` steps of `step(f, out)`, which adds f's neighbours
  // to a sorted list; sorted. Each frag is taken once, marked by the walk's stamp: a bunch of all the
  // cluster's frags costs its size, not its size times its rounds.
  EntityList Reach(CEntityKey seed, int roundLimit, const std::function<void(CEntityKey, EntityList&)>& step);

  // The ordering's state, in the order the stage keeps it.
  std::map<CEntityKey, EntityList> sourceFrags_;
  std::map<CEntityKey, EntityList> levelFrags_;
  EntityList initialFrags_{false};
  // Keyed by the frag and the heading flag of the map (headNorthwards_ ahead, its negation behind).
  std::map<std::pair<CEntityKey, bool>, EntityList> overlapAhead_;
  std::map<std::pair<CEntityKey, bool>, EntityList> overlapBehind_;
  std::map<CEntityKey, std::vector<EntityList>> nearbyCacheMap_;
  bool nearbyReady_ = false;
  std::vector<EntityList> bunches_;
  std::vector<CEntityKey> prerequisiteKeys_;
  std::vector<EntityList> prerequisiteGroups_;
  CEntityKey currentFrag_;
  CEntityKey lastEmitted_;
  CEntityKey pendingExit_;
  FragLevels levels_;
  int callCount_ = 0;
  bool headNorthwards_ = false;
  EntityList clusterFrags_{true};
  EntityList clusterInOrder_{false};
  EntityList output_{false};
  std::vector<FragLinkEntry> linkEntries_;

  const FragStageHost& linker_;
  const LinkingOptions& options_;
  const FragOrderOptions& order_;
  const FragEmissionOptions& emission_;
  const LinkParameters& link_;
  const EvaFragAdjacency& tree_;
  CEntityDatabase* database_;
  EvaToolBoxFrags* toolBoxSet_;
  bool plainScans_;

  std::vector<EvaluatorHolder<EvaToolpathFrag>> evaluators_;
  std::vector<FragFacts> facts_;
  mutable std::unordered_map<CEntityKey, FragFacts> extraFacts_;
  std::unordered_map<CEntityKey, int> indexOf_;
  std::vector<char> emitted_;
  std::vector<std::int64_t> aliveInLevel_;
  int topAliveLevel_ = -1;
  // The blocked and free memos: a frag is in one when its stamp is the number of the current NextFrag call.
  int memoStamp_ = 1;
  std::vector<int> blockedStamp_;
  std::vector<int> freeStamp_;
  std::vector<int> firstBunchOf_;
  std::vector<EntityList*> aheadOf_;
  std::vector<EntityList*> behindOf_;
  std::vector<const EntityList*> nearbyOf_;

  std::unique_ptr<FragNearestIndex> clusterIndex_;
  std::unique_ptr<FragNearestIndex> initialIndex_;
  // The nearby build skips pairs whose boxes lie apart; such a pair counts as found not close.
  bool nearbySwept_ = false;
  std::unordered_map<CEntityKey, std::vector<int>> nearbyGroupsOf_;
  // The closeness caches, by unordered pair.
  FragOrderPairSet closeYes_;
  FragOrderPairSet closeNo_;
  std::unordered_map<CEntityKey, EntityList> levelBunchOf_;
  // Reach's marks: a frag is reached when its stamp is the walk's, so no walk clears what the last one marked.
  int reachStamp_ = 0;
  std::vector<int> reachedStamp_;
  std::unordered_map<CEntityKey, int> reachedOutsideStamp_;
  std::unordered_map<CEntityKey, int> bunchBuiltFor_;

  CEntityKey codedToolpath_;
  bool codedAnswer_ = false;
  FragOrderStatistics statistics_;
};
