#pragma once
// What the IGES curve, point and surface entities share: their directory check, the end of their parameter
// data and the sending system of the file they came from.

#include "Formats/IGES/IGESBase.h"
#include "Formats/IGES/IGESSendingSystem.h"

class IGESCurveEntity : public IGESBase {
public:
  using IGESBase::IGESBase;

  bool CheckDirectoryEntry(CIGESFile& file) override;

protected:
  // The trailer, the record end, then form 0 enforced with a warning.
  void FinishRecord(CIGESRecordPtr& cursor);
  // Logs an error about this entity's record and answers false, the answer of a refused record.
  bool RefuseRecord(const CString& text) const;
  // The system and pre-processor of the file this entity was read from; empty for entities made here.
  IGESSendingSystem FileSendingSystem() const;
  // The status mask: hierarchy forced to 0 unless the class allows it.
  virtual const char* StatusMask() const { return "??????**"; }
};
