#pragma once
// The base of every CAD geometry entity: where the geometry came from, and the transformation that applies to
// it. Both are references, so archiving a geometry also archives what they name.

#include "Database/EntityBase.h"

class CGeometryBase : public CEntityBase {
public:
  explicit CGeometryBase(std::int32_t typeNumber) : CEntityBase(typeNumber) {}
  ~CGeometryBase() override = default;

  void Write(EntityArchive& archive) const override { WriteBase(archive); }
  void Read(EntityArchive& archive) override;
  // The key that stands for this geometry as a surface: its own, or the underlying surface of a bounded one.
  virtual const CEntityKey* GetSurfaceKey() const { return GetKey(); }
  virtual void AddBoundaryKeys(EntityList& keys) const;
  // The kind this entity stands for: its own type, or for a null entity (type 0) the kind it replaces, which
  // reference checks and refusals name.
  virtual std::int32_t GetRepresentedType() const { return GetTypeNumber(); }

  void WriteBase(EntityArchive& archive) const;
  // The rest of the record once its version has been read.
  void ReadAfterVersion(EntityArchive& archive, std::int32_t version);
  // The older layout: attributes reference (recorded in the store), then the second reference returned.
  void ReadVersion2(EntityArchive& archive, CEntityKey& second);

  CEntityKey GetSourceReference() const { return sourceReference_; }
  CEntityKey GetSecondReference() const { return transformReference_; }
  void SetSourceReference(CEntityKey key) { sourceReference_ = key; }
  void SetSecondReference(CEntityKey key) { transformReference_ = key; }

private:
  CEntityKey sourceReference_;
  CEntityKey transformReference_;
};
