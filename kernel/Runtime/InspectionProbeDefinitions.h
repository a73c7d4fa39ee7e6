#pragma once
// The touch probes the kernel knows, read once from "KSTMInspect.ini" in the inspection folder: each probe's
// name and the profile of its holder as (radius, height) pairs. A failed load keeps its message, which every
// later question logs again before answering nothing.

#include <vector>

#include "Runtime/KString.h"

class CThreadDatabaseBase;

// The folder "Inspection/" beside the main executable.
CString GetInspectionFolder();

class CInspectionProbeDefinitions {
public:
  static constexpr int kLoaded = 5;
  static constexpr int kFailed = 6;
  static constexpr const char16_t* kFileName = u"KSTMInspect.ini";

  struct Probe {
    CString name;
    std::vector<double> holder;  // r1, z1, r2, z2, ...
  };

  // Reads `folder` + "KSTMInspect.ini".
  explicit CInspectionProbeDefinitions(const CString& folder);

  // False after logging the load message as an error line of `database`.
  bool CheckLoaded(const CThreadDatabaseBase* database) const;
  // Lists stay untouched when the file did not load. A sorted list takes each entry at its place, once.
  void GetProbeNames(const CThreadDatabaseBase* database, std::vector<CString>& names, bool sorted) const;
  // The holder values of every probe named exactly `name`; none for a name no probe has.
  void GetProbeHolderDefinition(const CThreadDatabaseBase* database, const CString& name, std::vector<double>& values,
                                bool sorted) const;

  int Status() const { return status_; }
  // The load failed because there is no file (rather than a file that is not a definitions file).
  bool IsMissing() const { return missing_; }
  const CString& Message() const { return message_; }

private:
  void Load(const CString& path);

  std::vector<Probe> probes_;
  int status_ = 0;
  bool missing_ = false;
  CString message_;
};
