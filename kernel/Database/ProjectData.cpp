/*
 * Holds the project's settings and the per-type plan counts behind one lock, so several threads
 * can read and change them. Getters return copies, and each call is atomic only by itself. The
 * next tape number is not stored: it comes from an offset plus the count of submitted
 * post-processor plans, so counting such a plan or raising its count moves the tape number too.
 */
#include "Database/ProjectData.h"

#include <algorithm>
#include <climits>

#include "Runtime/Paths.h"
#include "Runtime/SystemQueries.h"

namespace {

constexpr std::int32_t kPostProcessorPlanType = 5140;

// An empty folder stays empty; adding a separator would turn it into the root.
CString WithTrailingSeparator(const CString& folder) {
  if (folder.IsEmpty() || IsPathSeparator(folder[folder.GetLength() - 1])) return folder;
  return folder + u'/';
}

// The last folder name of a folder path that ends in a separator.
CString LastFolderName(const CString& folder) {
  // For "a/b/" the first loop moves end from 4 to 3, the second stops start at 2, and the result
  // is "b".
  int end = folder.GetLength();
  while (end > 0 && IsPathSeparator(folder[end - 1])) --end;
  int start = end;
  while (start > 0 && !IsPathSeparator(folder[start - 1])) --start;
  return folder.Mid(start, end - start);
}

}  // namespace

CProjectData::CProjectData() {
  const CString executableFolder = GetExecutableDirectory();
  const CString onDisk = GetLongPathForm(executableFolder);
  // An empty long form falls back to the folder as it was first obtained.
  directory_ = WithTrailingSeparator(onDisk.IsEmpty() ? executableFolder : onDisk);
  // Taken once: a later SetDirectory changes neither the prefix nor the tape folder.
  prefix_ = LastFolderName(directory_);
  engineer_ = GetUserFullName();
  tapeDirectory_ = directory_;
}

CString CProjectData::Directory() const {
  std::lock_guard hold(lock_);
  return directory_;
}

void CProjectData::SetDirectory(const CString& folder) {
  const CString value = WithTrailingSeparator(folder);
  std::lock_guard hold(lock_);
  directory_ = value;
}

CString CProjectData::Prefix() const {
  std::lock_guard hold(lock_);
  return prefix_;
}

void CProjectData::SetPrefix(const CString& prefix) {
  std::lock_guard hold(lock_);
  prefix_ = prefix;
}

CString CProjectData::Engineer() const {
  std::lock_guard hold(lock_);
  return engineer_;
}

void CProjectData::SetEngineer(const CString& engineer) {
  std::lock_guard hold(lock_);
  engineer_ = engineer;
}

CString CProjectData::TapeDirectory() const {
  std::lock_guard hold(lock_);
  return tapeDirectory_;
}

void CProjectData::SetTapeDirectory(const CString& folder) {
  const CString value = WithTrailingSeparator(folder);
  std::lock_guard hold(lock_);
  tapeDirectory_ = value;
}

CString CProjectData::Comment() const {
  std::lock_guard hold(lock_);
  return comment_;
}

void CProjectData::SetComment(const CString& comment) {
  std::lock_guard hold(lock_);
  comment_ = comment;
}

double CProjectData::SparkGap() const {
  std::lock_guard hold(lock_);
  return sparkGap_;
}

void CProjectData::SetSparkGap(double gap) {
  std::lock_guard hold(lock_);
  sparkGap_ = gap;
}

CString CProjectData::PlanDefaultsProfileName() const {
  std::lock_guard hold(lock_);
  return planDefaultsProfile_;
}

void CProjectData::SetPlanDefaultsProfileName(const CString& name) {
  std::lock_guard hold(lock_);
  planDefaultsProfile_ = name;
}

CString CProjectData::DatabaseName() const {
  std::lock_guard hold(lock_);
  return databaseName_;
}

void CProjectData::SetDatabaseName(const CString& name) {
  std::lock_guard hold(lock_);
  databaseName_ = name;
}

void CProjectData::SetPlanPrototype(std::int32_t planType, CEntityKey plan) {
  std::lock_guard hold(lock_);
  planPrototypes_[planType] = plan;
}

CEntityKey CProjectData::PlanPrototype(std::int32_t planType) const {
  std::lock_guard hold(lock_);
  // An unknown type yields a default key and adds no entry.
  const auto found = planPrototypes_.find(planType);
  return found != planPrototypes_.end() ? found->second : CEntityKey();
}

std::map<std::int32_t, std::int32_t> CProjectData::InstanceCounters() const {
  std::lock_guard hold(lock_);
  return submittedCounts_;
}

void CProjectData::CountSubmittedPlan(std::int32_t planType) {
  std::lock_guard hold(lock_);
  // A type not counted before starts at 0, so its first plan makes it 1.
  ++submittedCounts_[planType];
}

// Reserves nothing: the same number comes back until CountSubmittedPlan or RaiseInstanceCounts
// changes the count.
std::int32_t CProjectData::NextPlanInstance(std::int32_t planType) const {
  std::lock_guard hold(lock_);
  const auto found = submittedCounts_.find(planType);
  return found == submittedCounts_.end() ? 1 : found->second + 1;
}

void CProjectData::RaiseInstanceCounts(const std::map<std::int32_t, std::int32_t>& counts) {
  std::lock_guard hold(lock_);
  for (const auto& [planType, count] : counts) {
    // Counts only go up: a 5 stays 5 against an incoming 3, and types absent from the argument are
    // untouched.
    std::int32_t& current = submittedCounts_[planType];
    current = std::max(current, count);
  }
}

std::int32_t CProjectData::TapeNumberOffset() const {
  std::lock_guard hold(lock_);
  return tapeNumberOffset_;
}

void CProjectData::SetTapeNumberOffset(std::int32_t offset) {
  std::lock_guard hold(lock_);
  tapeNumberOffset_ = offset;
}

// Takes no lock itself, so the caller must already hold lock_.
std::int64_t CProjectData::PostedLocked() const {
  const auto found = submittedCounts_.find(kPostProcessorPlanType);
  return found == submittedCounts_.end() ? 0 : found->second;
}

std::int32_t CProjectData::NextTapeNumber() {
  std::lock_guard hold(lock_);
  const std::int64_t posted = PostedLocked();
  // The 64-bit sum cannot overflow. Offset 100 with 4 posted gives 105, and gives it again on each
  // call until another post-processor plan is counted.
  const std::int64_t next = std::int64_t{tapeNumberOffset_} + posted + 1;
  if (next >= 1) return static_cast<std::int32_t>(std::min<std::int64_t>(next, INT32_MAX));
  // Offset -10 with 4 posted would give -5, so the offset moves to -4: the number is 1 now and 2
  // once the next plan is counted.
  tapeNumberOffset_ = static_cast<std::int32_t>(-posted);
  return 1;
}

void CProjectData::SetNextTapeNumber(std::int32_t tapeNumber) {
  std::lock_guard hold(lock_);
  // The inverse of the sum in NextTapeNumber: 200 with 4 posted stores 195, and 195 + 4 + 1 is 200
  // again.
  tapeNumberOffset_ = static_cast<std::int32_t>(std::int64_t{tapeNumber} - PostedLocked() - 1);
}
