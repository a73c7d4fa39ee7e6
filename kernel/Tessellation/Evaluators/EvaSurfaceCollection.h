#pragma once
// The area of a whole surface collection: one child area per member, prepared together, whose edge tables
// and tool-offset smoothing the machining model builds before any query.

#include "Database/Lists.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Evaluators/EvaTessArea.h"

class EvaSurfaceCollection : public EvaTessArea {
public:
  // Machining form: the children are the machining evaluators of the members, under the same rotation.
  EvaSurfaceCollection(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  // Display form: the children are made by UpdateChildren, as for every drawn collection.
  EvaSurfaceCollection(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                       int depth, bool releaseEntity);
  ~EvaSurfaceCollection() override = default;

  void Prepare() override;

  // Total bytes of the children's edge tables; a stock model without rotation builds none unless forced. Each
  // table may be built on `threads` threads, the same at any count.
  std::size_t BuildEdgeTables(bool force, CProgressScope& progress, int threads = 1);
  void SmoothAreas(const CCutterShape& cutter, const CSmoothingParameters& parameters, CProgressScope& progress);

  EvaTessArea* Area(int i) const { return areas_.at(static_cast<std::size_t>(i)); }
  int AreaCount() const { return static_cast<int>(areas_.size()); }
  // Machining form: the members that are toolpath fragments, in member order. They are no areas: the stock
  // they bound is the machining model's attached stock model.
  const EntityList& FragmentKeys() const { return fragmentKeys_; }

private:
  std::vector<EvaTessArea*> areas_;
  EntityList fragmentKeys_;
  CCutterShape cutter_;
  CSmoothingParameters parameters_;
};
