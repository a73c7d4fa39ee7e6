#pragma once
// The project data of one database: folders, prefix, engineer, comment, spark gap, plan prototypes, the counts
// of submitted plans and the tape numbers that follow them. Plans on worker threads read and write it while
// macros and the archiver read it, so every value is kept behind one lock and handed out as a copy.

#include <cstdint>
#include <map>
#include <mutex>

#include "Database/EntityKey.h"
#include "Runtime/KString.h"

class CProjectData {
public:
  // The project folder is the executable's (its long form when it has one), the prefix its last folder name,
  // the engineer the user's full name, the tape folder the project folder.
  CProjectData();

  CString Directory() const;
  // Folders get a trailing separator when they have none.
  void SetDirectory(const CString& folder);
  CString Prefix() const;
  void SetPrefix(const CString& prefix);
  CString Engineer() const;
  void SetEngineer(const CString& engineer);
  CString TapeDirectory() const;
  void SetTapeDirectory(const CString& folder);
  CString Comment() const;
  void SetComment(const CString& comment);
  double SparkGap() const;
  void SetSparkGap(double gap);
  CString PlanDefaultsProfileName() const;
  void SetPlanDefaultsProfileName(const CString& name);
  CString DatabaseName() const;
  void SetDatabaseName(const CString& name);

  // The plan whose values new plans of its type start from; the null key when none was recorded.
  void SetPlanPrototype(std::int32_t planType, CEntityKey plan);
  CEntityKey PlanPrototype(std::int32_t planType) const;

  // Plans submitted so far, by plan type number.
  std::map<std::int32_t, std::int32_t> InstanceCounters() const;
  void CountSubmittedPlan(std::int32_t planType);
  std::int32_t NextPlanInstance(std::int32_t planType) const;
  // Each count becomes the larger of its current value and the given one.
  void RaiseInstanceCounts(const std::map<std::int32_t, std::int32_t>& counts);

  // Tape numbers follow the post-processor plans submitted, shifted by the offset.
  std::int32_t TapeNumberOffset() const;
  void SetTapeNumberOffset(std::int32_t offset);
  std::int32_t NextTapeNumber();
  void SetNextTapeNumber(std::int32_t tapeNumber);

private:
  std::int64_t PostedLocked() const;

  mutable std::mutex lock_;
  CString directory_;
  CString prefix_;
  CString engineer_;
  CString tapeDirectory_;
  CString comment_;
  CString planDefaultsProfile_;
  CString databaseName_;
  double sparkGap_ = 0.0;
  std::int32_t tapeNumberOffset_ = 0;
  std::map<std::int32_t, std::int32_t> submittedCounts_;
  std::map<std::int32_t, CEntityKey> planPrototypes_;
};
