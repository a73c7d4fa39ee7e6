#pragma once
// An IGES entity the kernel keeps without understanding it (database type 0): its directory entry, the IGES
// type it stands for, and that type's display name after its label.

#include "Formats/IGES/IGESBase.h"

class IGESNull : public IGESBase {
public:
  explicit IGESNull(std::int32_t representedType = 0) : IGESBase(0), representedType_(representedType) {}

  std::int32_t GetRepresentedType() const override { return representedType_; }
  void SetRepresentedType(std::int32_t typeNumber) { representedType_ = typeNumber; }

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  bool CheckDirectoryEntry(CIGESFile& file) override;
  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;

private:
  std::int32_t representedType_;
};
