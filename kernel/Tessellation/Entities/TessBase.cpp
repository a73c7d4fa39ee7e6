#include "Tessellation/Entities/TessBase.h"

#include "Database/EntityAttributesHolder.h"
#include "Tessellation/Entities/TessArchive.h"

void WriteTessBase(EntityArchive& archive, const CTessBase& entity) {
  WriteClassVersion(archive, TessRecordVersion::TessBase);
  entity.WriteBase(archive);
}

void ReadTessBase(EntityArchive& archive, CTessBase& entity) {
  if (ReadClassVersion(archive) != TessRecordVersion::TessBase) ThrowBadTessRecord();
  entity.ReadBase(archive);
}

void WriteTessGeometryBase(EntityArchive& archive, const CTessGeometryBase& entity) {
  WriteClassVersion(archive, TessRecordVersion::GeometryBase);
  WriteTessBase(archive, entity);
  archive.WriteEntityReference(entity.sourceKey);
  WriteBox(archive, entity.box);
  archive.WriteEntityReference(entity.contextKey);
  archive.WriteBool(entity.inexact);
}

void ReadTessGeometryBase(EntityArchive& archive, CTessGeometryBase& entity) {
  const std::int32_t version = ReadClassVersion(archive);
  if (version < 1 || version > TessRecordVersion::GeometryBase) ThrowBadTessRecord();
  ReadTessBase(archive, entity);
  archive.ReadEntityReference(entity.sourceKey);
  // What the old records kept here is no longer used; it is only skipped.
  if (version == 1) archive.ReadDouble();
  entity.box = ReadBox(archive);
  if (version <= 4) {
    CEntityKey discarded;
    archive.ReadEntityReference(discarded);
  }
  if (version >= 3) archive.ReadEntityReference(entity.contextKey);
  if (version >= 4) archive.ReadBool(entity.inexact);
}

void WriteTessAreaBase(EntityArchive& archive, const CTessAreaBase& entity) {
  WriteClassVersion(archive, TessRecordVersion::AreaBase);
  WriteTessGeometryBase(archive, entity);
}

void ReadTessAreaBase(EntityArchive& archive, CTessAreaBase& entity) {
  if (ReadClassVersion(archive) != TessRecordVersion::AreaBase) ThrowBadTessRecord();
  ReadTessGeometryBase(archive, entity);
}

void CTessBase::Write(EntityArchive& archive) const { WriteTessBase(archive, *this); }
void CTessBase::Read(EntityArchive& archive) { ReadTessBase(archive, *this); }
void CTessGeometryBase::Write(EntityArchive& archive) const { WriteTessGeometryBase(archive, *this); }
void CTessGeometryBase::Read(EntityArchive& archive) { ReadTessGeometryBase(archive, *this); }
void CTessAreaBase::Write(EntityArchive& archive) const { WriteTessAreaBase(archive, *this); }
void CTessAreaBase::Read(EntityArchive& archive) { ReadTessAreaBase(archive, *this); }

void CTessGeometryBase::AddDependencyKeys(EntityList&) const {}

void CTessGeometryBase::CopyAttributesFrom(const CEntityBase& source) {
  const CEntityAttributesHolderR from(source, true);
  CEntityAttributesHolderW to(*this, true);
  if (from && to) to->CopyFrom(*from);
}

void CTessGeometryBase::CopyFrom(const CEntityBase& source, const CEntityKey*) {
  CopyAttributesFrom(source);
  box = CBox3f();
  sourceKey = CEntityKey();
}
