#pragma once
// The universal placeholder (type number 0): made for every number without a class of its own, it records
// the number it stands for, which reference checks compare against.

#include "Database/GeometryBase.h"

class IGESNull : public CGeometryBase {
public:
  explicit IGESNull(std::int32_t representedType = 0) : CGeometryBase(0), representedType_(representedType) {}

  std::int32_t GetRepresentedType() const { return representedType_; }
  void SetRepresentedType(std::int32_t typeNumber) { representedType_ = typeNumber; }

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

private:
  std::int32_t representedType_;
};
