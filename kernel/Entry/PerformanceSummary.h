#pragma once
// The performance summary of a run: one line per logged plan as it finishes (name, end state, CPU seconds,
// memory), written as UTF-16LE text once all plans are done, after the copied system report when one was made.

#include <cstdint>
#include <ctime>
#include <string>

#include "Runtime/KString.h"
#include "Runtime/PlanRunState.h"

class CPerformanceSummary {
public:
  CPerformanceSummary() { Reset(); }

  // Unarmed, no lines, no system report, total 0, the header line only.
  void Reset();
  void Arm(const std::string& path);
  // A name without a folder goes into the project directory (which ends in a separator).
  void ArmFile(const CString& name, const CString& projectDirectory);
  // Runs the system-information program into a fresh "ZEL" file of `folder` and waits for its report; the
  // path stays set whatever happens, and the summary copies the file only when it can read it.
  void MakeSystemReport(const CString& folder, const char* program = "winmsd");
  bool IsArmed() const { return armed_; }
  const std::string& GetPath() const { return path_; }
  void SetSystemReportPath(const std::string& path) { systemReport_ = path; }
  const std::string& GetSystemReportPath() const { return systemReport_; }

  // Elapsed in 100-nanosecond units; memory in bytes.
  void AddLine(const CString& planName, PlanState state, std::int64_t elapsed, std::int64_t memory);
  const CString& GetText() const { return text_; }
  std::int64_t GetTotalSeconds() const { return totalSeconds_; }

  // False (and still armed) when the file cannot be created. `now` is the local time stamp of the date line.
  bool Write();
  bool Write(const std::tm& now);

  static CString FormatLine(const CString& name, const CString& state, const CString& time, const CString& memory);
  static CString StateText(PlanState state);
  static std::int64_t RoundedSeconds(std::int64_t elapsed);
  static CString MemoryText(std::int64_t bytes);

private:
  bool armed_ = false;
  std::string path_;
  std::string systemReport_;
  CString text_;
  std::int64_t totalSeconds_ = 0;
};
