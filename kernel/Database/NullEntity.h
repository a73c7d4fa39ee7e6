#pragma once
// The placeholder of this layer (type number 0): made for every number without a class of its own until a
// reader area registers its own null kind, it records the number it stands for.

#include "Database/GeometryBase.h"

class CNullEntity : public CGeometryBase {
public:
  explicit CNullEntity(std::int32_t representedType = 0) : CGeometryBase(0), representedType_(representedType) {}

  std::int32_t GetRepresentedType() const override { return representedType_; }
  void SetRepresentedType(std::int32_t typeNumber) { representedType_ = typeNumber; }

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

private:
  std::int32_t representedType_;
};
