#pragma once
// What the IGES curve and point entities share: their directory check and the end of their parameter data.

#include "IGES/IGESBase.h"

class IGESCurveEntity : public IGESBase {
public:
  using IGESBase::IGESBase;

  bool CheckDirectoryEntry(CIGESFile& file) override;

protected:
  // The trailer, the record end, then form 0 enforced with a warning.
  void FinishRecord(CIGESRecordPtr& cursor);
  // The status mask: hierarchy forced to 0 unless the class allows it.
  virtual const char* StatusMask() const { return "??????**"; }
};
