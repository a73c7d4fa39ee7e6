/*
 * Collects a table of plan times and memory as text and writes it to a file in UTF-16, low byte
 * first, after the system report if there is one. Reset starts the table and disarms it, so arming
 * has to follow Reset; AddLine then adds rows, and Write adds the total and the dated heading. A
 * successful Write resets everything, so the next one returns false until a path is armed again.
 */
#include "Entry/PerformanceSummary.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Runtime/Paths.h"

#include "Entry/PlanRecord.h"

namespace {
// With `left` the text stands at the left and the blanks follow. Text as wide as the column or
// wider is kept whole, which pushes the later columns to the right.
CString Padded(const CString& text, std::size_t width, bool left) {
  std::u16string value = text.str();
  if (value.size() >= width) return CString(value);
  const std::u16string fill(width - value.size(), u' ');
  return CString(left ? value + fill : fill + value);
}

// 82 is the width of a table row: 50 + 10 + 10 + 12.
CString Separator() { return CString(std::u16string(82, u'-') + u"\r\n"); }

void AppendUtf16(std::string& bytes, const CString& text) {
  for (const char16_t unit : text.str()) {
    bytes.push_back(static_cast<char>(unit & 0xff));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
}
}  // namespace

void CPerformanceSummary::Reset() {
  armed_ = false;
  totalSeconds_ = 0;
  systemReport_.clear();
  text_ = FormatLine(u"Plan Name", u"State", u"Time(sec)", u"Memory(Mb)");
}

void CPerformanceSummary::Arm(const std::string& path) {
  path_ = path;
  armed_ = true;
}

void CPerformanceSummary::ArmFile(const CString& name, const CString& projectDirectory) {
  // Either slash marks a name that has its own folder. A bare name is joined without a separator,
  // so the project directory must end in one: "/jobs/" and "a.txt" give "/jobs/a.txt".
  const bool hasFolder = name.str().find_first_of(u"\\/") != std::u16string::npos;
  Arm((hasFolder ? name : projectDirectory + name).ToUtf8());
}

void CPerformanceSummary::MakeSystemReport(const CString& folder, const char* program) {
  const CString report = CreateTempFileName(&folder, u"ZEL");
  systemReport_ = report.ToUtf8();
  // The temporary file is removed so that its reappearance shows the report was made. An early
  // return leaves the name set; Write passes over a report it cannot open.
  if (systemReport_.empty() || std::remove(systemReport_.c_str()) != 0) return;
  const std::string quoted = "\"" + systemReport_ + "\"";
  std::string name = program;
  std::string option = "/report";
  char* arguments[] = {name.data(), option.data(), const_cast<char*>(quoted.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0) return;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return;
  // The file may appear only after the program has ended, so the caller is blocked for up to 300
  // tries, one second apart.
  constexpr int kAttempts = 300;
  bool created = false;
  for (int i = 0; i < kAttempts && !created; ++i) {
    created = ::access(systemReport_.c_str(), F_OK) == 0;
    if (!created) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

CString CPerformanceSummary::FormatLine(const CString& name, const CString& state, const CString& time,
                                        const CString& memory) {
  return Padded(name, 50, true) + Padded(state, 10, true) + Padded(time, 10, false) + Padded(memory, 12, false) +
         u"\r\n";
}

CString CPerformanceSummary::StateText(PlanState state) {
  switch (state) {
    case PlanRecordState::Completed: return u"Completed";
    case PlanRecordState::Failed: return u"Failed";
    case PlanRecordState::Cancelled: return u"Cancelled";
    default: return u"Other";
  }
}

std::int64_t CPerformanceSummary::RoundedSeconds(std::int64_t elapsed) {
  // Elapsed time counts in units of 100 ns and any started second is full: 12000001 is 1.2000001 s
  // and gives 2.
  return static_cast<std::int64_t>(std::ceil(static_cast<double>(elapsed) * 1e-7));
}

CString CPerformanceSummary::MemoryText(std::int64_t bytes) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(bytes) / 1048576.0);
  std::string text = buffer;
  // Zeros go only after a point, so 10485760 bytes pass from "10.0" through "10." to "10" and keep
  // the zero of the ten.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return CString::FromUtf8(text);
}

void CPerformanceSummary::AddLine(const CString& planName, PlanState state, std::int64_t elapsed,
                                  std::int64_t memory) {
  const std::int64_t seconds = RoundedSeconds(elapsed);
  text_ += FormatLine(planName, StateText(state), CString::FromUtf8(std::to_string(seconds)), MemoryText(memory));
  // The total adds the rounded seconds, to agree with the column: two plans of 0.4 s count as 2.
  totalSeconds_ += seconds;
}

bool CPerformanceSummary::Write() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Write(local);
}

bool CPerformanceSummary::Write(const std::tm& now) {
  if (!armed_) return false;
  std::ofstream file(path_, std::ios::binary | std::ios::trunc);
  // Failing here comes before any change, so the rows and the armed path remain for another try.
  if (!file) return false;
  if (!systemReport_.empty()) {
    std::ifstream report(systemReport_, std::ios::binary);
    if (report) {
      file << report.rdbuf();
      report.close();
      std::remove(systemReport_.c_str());
      systemReport_.clear();
    }
  }
  text_ += Separator() + u"Total time (sec): " + CString::FromUtf8(std::to_string(totalSeconds_)) + u"\r\n" +
           Separator();
  char date[160];
  std::strftime(date, sizeof date, "Performance macro summary created on %A %d %B %Y at %H:%M:%S\r\n", &now);
  std::string bytes;
  AppendUtf16(bytes, CString(u"\r\n\r\n") + Separator() + CString::FromUtf8(date) + Separator() + text_);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  Reset();
  return true;
}
