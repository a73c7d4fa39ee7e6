#pragma once
// The persistent bases of every faceted or polyline entity: the box of the geometry, the entity it was made
// from, a second key its producer records, and whether the producer had to give up on its tolerances.

#include <cstdint>

#include "Database/EntityBase.h"
#include "Geometry/Box3f.h"

class CTessBase : public CEntityBase {
public:
  explicit CTessBase(std::int32_t typeNumber) : CEntityBase(typeNumber) {}
  ~CTessBase() override = default;
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class CTessGeometryBase : public CTessBase {
public:
  explicit CTessGeometryBase(std::int32_t typeNumber) : CTessBase(typeNumber) {}
  ~CTessGeometryBase() override = default;
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  // Keys of the entities whose geometry this one depends on.
  virtual void AddDependencyKeys(EntityList& keys) const;
  // Takes over the source's attributes and starts with no geometry; subclasses copy the geometry through the
  // work plane.
  virtual void CopyFrom(const CEntityBase& source, const CEntityKey* workPlaneKey);
  // The source's attributes onto this entity's, created when it has none.
  void CopyAttributesFrom(const CEntityBase& source);

  CBox3f box;
  CEntityKey sourceKey;
  CEntityKey contextKey;
  bool inexact = false;
};

class CTessAreaBase : public CTessGeometryBase {
public:
  explicit CTessAreaBase(std::int32_t typeNumber) : CTessGeometryBase(typeNumber) {}
  ~CTessAreaBase() override = default;
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

void WriteTessBase(EntityArchive& archive, const CTessBase& entity);
void ReadTessBase(EntityArchive& archive, CTessBase& entity);
void WriteTessGeometryBase(EntityArchive& archive, const CTessGeometryBase& entity);
// Reads versions 1 to 5; fields an old version lacks keep their values.
void ReadTessGeometryBase(EntityArchive& archive, CTessGeometryBase& entity);
void WriteTessAreaBase(EntityArchive& archive, const CTessAreaBase& entity);
void ReadTessAreaBase(EntityArchive& archive, CTessAreaBase& entity);

namespace TessRecordVersion {
constexpr std::int32_t TessBase = 1;
constexpr std::int32_t GeometryBase = 5;
constexpr std::int32_t AreaBase = 1;
}  // namespace TessRecordVersion
