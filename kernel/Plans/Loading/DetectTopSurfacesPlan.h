#pragma once
// Selects the surfaces of a model that the tessellation is to triangulate: every surface that no other
// classified entity builds on, plus every bounded or trimmed surface, after the level, blank and dependency
// filters. "Top" is the top of the entity structure, not of the part in Z.

#include <cstdint>
#include <functional>

#include "Database/Lists.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"

class CEntityBase;
class CEntityDatabase;

class CDetectTopSurfacesPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5155;
  static constexpr std::int32_t kClassVersion = 1;

  CDetectTopSurfacesPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  bool CreateOutputs(EvaPlan& evaluator) override;
};

// What the selection needs to know of one entity. The entity classes live in the CAD and mesh readers, which
// register a reader for each of their types; the plan decides from the type what the facts mean.
struct CTopSurfaceFacts {
  // Base surface, underlying surface or dependents, as the entity's family defines them.
  EntityList referenced;
  // IGES subordinate switch, or the dependency status of the exchange toolkit's entities: 0 and 2 pass.
  std::int32_t dependency = 0;
  // 0 visible.
  std::int32_t blankStatus = 0;
  // The ToolMaker visible flag.
  bool visible = true;
  // The CAD entity a tessellation was made from; null for a mesh read from a file.
  CEntityKey sourceKey;
  // The members of a subfigure instance.
  EntityList members;
};

using TopSurfaceFactReader = std::function<void(const CEntityBase& entity, CTopSurfaceFacts& facts)>;
void RegisterTopSurfaceFactReader(std::int32_t entityType, TopSurfaceFactReader reader);
// The reader of the type; empty when none is installed.
TopSurfaceFactReader FindTopSurfaceFactReader(std::int32_t entityType);

// The selection rules the top surface and top curve plans share.
// Dependency and blank status as IGES and the exchange toolkit record them.
bool PassesTopStatusTest(const CTopSurfaceFacts& facts, bool includeHidden, bool includeDependent);
// True when no levels are listed or the entity's level is one of them.
bool IsOnListedLevel(CEntityDatabase* database, CEntityKey key, const IntList& levels);
// Sorted, each key once.
void SortUniqueKeys(EntityList& keys);
// The Entities input and the hidden, dependent and level filters.
void DeclareTopSelectionParameters(CPlanBase& plan);

class EvaDetectTopSurfacesPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;

  void ClassifyEntity(CEntityKey key, EntityList& referenced, EntityList& plainSurfaces, EntityList& boundedSurfaces,
                      bool includeHidden, bool includeDependent, const IntList& levels);
};

// The plan in the entity factory and its evaluator; safe to call repeatedly.
void RegisterDetectTopSurfacesPlan();
