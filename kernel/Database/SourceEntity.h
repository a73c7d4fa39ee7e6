#pragma once
// Where imported geometry came from: the file, two identification texts of its header and its unit scale.

#include "Database/EntityBase.h"
#include "Runtime/KString.h"

class CSourceEntity : public CEntityBase {
public:
  CSourceEntity() : CEntityBase(9014) {}

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  void Set(const CString& filePath, const CString& firstText, const CString& secondText, float unitScale);
  const CString& GetFilePath() const { return filePath_; }
  const CString& GetFirstText() const { return firstText_; }
  const CString& GetSecondText() const { return secondText_; }
  // Millimetres per model unit.
  float GetUnitScale() const { return unitScale_; }

private:
  CString filePath_;
  CString firstText_;
  CString secondText_;
  float unitScale_ = 1.0f;
};

// Records the source of an import and returns the new entity's key.
CEntityKey CreateSourceEntity(CEntityDatabase* database, const CString& filePath, const CString& firstText,
                              const CString& secondText, float unitScale);
