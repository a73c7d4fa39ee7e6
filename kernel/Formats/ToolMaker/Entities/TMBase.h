#pragma once
// The base of every ToolMaker geometry entity: the two parameter ranges its item's trailer gives, its visible
// flag, and the reading of its own item record.

#include <cstdint>
#include <vector>

#include "Database/GeometryBase.h"
#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"
#include "Formats/VDA/Entities/VDABase.h"

class TMRecordPtr;

// A {min, max} pair as stored; unlike an interval it may run backwards.
struct TMRange {
  double min = 0.0;
  double max = 0.0;
};

class TMBase : public CGeometryBase {
public:
  explicit TMBase(std::int32_t typeNumber) : CGeometryBase(typeNumber) {}
  ~TMBase() override = default;

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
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
  // Version 1, then the base record; readers refuse any other version with 8012.
  void WriteHead(EntityArchive& archive) const;
  void ReadHead(EntityArchive& archive);
};

// The archive forms the classes share: a count, then the elements; a count the archive cannot hold is
// refused (8012) before it sizes anything.
namespace TMArchive {
// Counts, reals and keys are stored as the VDA classes store them.
using VDAArchive::ReadCount;
using VDAArchive::ReadKeys;
using VDAArchive::ReadReals;
using VDAArchive::WriteKeys;
using VDAArchive::WriteReals;
void RequireVersion(EntityArchive& archive);
void WritePoint(EntityArchive& archive, const CVector3d& p);
CVector3d ReadPoint(EntityArchive& archive);
void WritePoints(EntityArchive& archive, const std::vector<CVector3d>& points);
void ReadPoints(EntityArchive& archive, std::vector<CVector3d>& points);
}  // namespace TMArchive

// Three reals of the record.
CVector3d ReadRecordPoint(TMRecordPtr& record);
