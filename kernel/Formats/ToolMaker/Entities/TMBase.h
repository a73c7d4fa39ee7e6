#pragma once
// The base of every ToolMaker geometry entity: the two parameter ranges its item's trailer gives, its visible
// flag, and the reading of its own item record.

#include <cstdint>
#include <vector>

#include "Database/Lists.h"
#include "Formats/Common/RecordGeometry.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"

class TMRecordPtr;

// A {min, max} pair as stored; unlike an interval it may run backwards.
struct TMRange {
  double min = 0.0;
  double max = 0.0;
};

class TMBase : public CRecordGeometry {
public:
  explicit TMBase(std::int32_t typeNumber) : CRecordGeometry(typeNumber) {}
  ~TMBase() override = default;

  // Fills the entity from its item; `created` receives entities the reading makes. A record that ends early
  // throws CTMRecordException and leaves what was read.
  virtual void ReadFromRecord(TMRecordPtr& record, EntityList& created) = 0;

  // Hidden geometry is left out unless asked for.
  bool IsIncluded(bool includeHidden) const { return includeHidden || visible; }

  TMRange uRange;
  TMRange vRange;
  bool visible = false;

protected:
  // The ranges at the end of an item.
  void ReadTrailer(TMRecordPtr& record);
  // The geometry base part, the visible flag and the ranges.
  void Fields(RecordFields& fields) override;
};

// Three reals of the record.
CVector3d ReadRecordPoint(TMRecordPtr& record);
