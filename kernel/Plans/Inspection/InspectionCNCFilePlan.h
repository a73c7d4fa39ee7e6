#pragma once
// The point table for the control: one row per probing point of an inspection vectors plan, with its start
// and end point and task label, between a header the installation provides and "[END]". The control fills
// the measured columns that each row leaves blank.

#include <cstdint>
#include <string>

#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"

class CInspectionCNCFilePlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5219;
  static constexpr std::int32_t kClassVersion = 1;
  static constexpr const char16_t* kHeaderFileName = u"KSTMInspect.chk";
  CInspectionCNCFilePlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class EvaInspectionCNCFilePlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  // Writes the table through a temporary file renamed over the target once complete; false, with a log line
  // naming the file, when the table cannot be made or the header cannot be read.
  bool Execute(CPlanProgress* progress) override;
  // The whole table as written, CR LF line ends; false when the header cannot be read.
  bool BuildTable(const CString& fileName, const CString& inspectionFolder, std::string& table);
};

void RegisterInspectionCNCFilePlan();
