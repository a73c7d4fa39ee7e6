#include "Diagnostics/ProblemReport.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Database/EntityOrderer.h"
#include "Database/EntityTypeTable.h"
#include "Diagnostics/DatabaseMacroWriter.h"
#include "PlanFramework/EvaPlan.h"
#include "Runtime/Ids.h"
#include "Runtime/KernelSettings.h"
#include "platform/UniqueFile.h"

extern char** environ;

namespace {

constexpr std::int32_t kDatabaseLoaderPlan = 5153;
constexpr int kFolderTries = 10;

// Held across the pause and the file writing, so a mutex rather than a spin lock.
std::mutex reportLock;
std::atomic<long long> pauseMilliseconds{1000};

namespace fs = std::filesystem;

std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S_", &parts);
  return text;
}

std::string WithoutBlanks(CString text) {
  text.Remove(u' ');
  return text.ToUtf8();
}

fs::path MakeReportFolder() {
  const std::string temporary = KernelSettings::Get().GetTemporaryFilesFolder().ToUtf8();
  for (int attempt = 0; attempt < kFolderTries; ++attempt) {
    const std::string name = platform::CreateUniqueFile(temporary, "KR");
    if (name.empty()) continue;
    std::error_code error;
    fs::remove(name, error);
    if (fs::create_directory(name, error)) return name;
  }
  return {};
}

std::vector<fs::path> ModelFiles(CEntityDatabase& database, CEntityKey planKey) {
  std::vector<CEntityKey> keys;
  CEntityOrderer(database).OrderFromKey(planKey, IntList(), keys);
  std::vector<fs::path> files;
  std::set<std::string> seen;
  for (const CEntityKey key : keys) {
    if (database.GetEntityTypeNumber(key) != kDatabaseLoaderPlan) continue;
    const std::string path = EvaPlan(&database, key).GetStringParameter(ParameterId::FileName).ToUtf8();
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error) || !seen.insert(path).second) continue;
    files.emplace_back(path);
  }
  return files;
}

bool WriteDetails(const fs::path& path, const std::string& planName, std::int32_t planType, bool systemReport,
                  const CString& comments) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "<ProblemReport>\n<Plan>" << planName << "</Plan>\n<PlanEntityTypeNumber>" << planType
      << "</PlanEntityTypeNumber>\n<Product>KESTRUM</Product>\n<FullVersionNumber>1,0,0,0</FullVersionNumber>\n"
      << "<Program>KESTRUM</Program>\n<ReportType>" << (systemReport ? "System" : "User")
      << "</ReportType>\n<UserComments>" << comments.ToUtf8() << "</UserComments>\n</ProblemReport>\n";
  out.close();
  return static_cast<bool>(out);
}

// Each file under its own name; a name met twice gets a number in front.
bool BuildArchive(const fs::path& archive, const std::vector<fs::path>& files) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) return false;
  std::set<std::string> names;
  for (const fs::path& file : files) {
    std::string name = file.filename().string();
    for (int n = 1; !names.insert(name).second; ++n) name = std::to_string(n) + "_" + file.filename().string();
    zip_source_t* source = zip_source_file(zip, file.c_str(), 0, -1);
    if (!source || zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      if (source) zip_source_free(source);
      zip_discard(zip);
      return false;
    }
  }
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    return false;
  }
  return true;
}

// Starts the reporter with the archive and the project folder; it is not waited for, only reaped.
bool StartReporter(const std::string& reporter, const fs::path& archive, const std::string& projectFolder) {
  if (reporter.empty()) return false;
  std::vector<std::string> arguments{reporter, archive.string(), projectFolder};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, reporter.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  std::thread([child] {
    int status = 0;
    waitpid(child, &status, 0);
  }).detach();
  return true;
}

bool DebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::stol(line.substr(10)) != 0;
  return false;
}

}  // namespace

void SetProblemReportPause(std::chrono::milliseconds pause) { pauseMilliseconds = pause.count(); }

bool ProblemReportsWanted() { return KernelSettings::Get().GetProblemReportsEnabled() && !DebuggerAttached(); }

void WriteProblemReport(CEntityDatabase& database, CEntityKey planKey, bool systemReport, const CString& userComments) {
  const std::lock_guard<std::mutex> guard(reportLock);
  try {
    const std::int32_t planType = database.GetEntityTypeNumber(planKey);
    const std::string planName = WithoutBlanks(GetEntityTypeName(planType));
    const std::string baseName = TimeStamp() + planName;
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMilliseconds.load()));

    const fs::path folder = MakeReportFolder();
    if (folder.empty()) return;
    const fs::path macro = folder / (baseName + ".mco");
    const fs::path details = folder / "details.txt";
    const fs::path archive = folder / (baseName + ".zip");
    std::error_code error;
    bool written = false;
    try {
      CDatabaseMacroWriter writer(database, CString::FromUtf8(macro.string()), false, false, 1, 0);
      written = writer.WriteMacro(planKey);
    } catch (...) {
      written = false;
    }
    if (written) {
      std::vector<fs::path> files{macro};
      for (const fs::path& model : ModelFiles(database, planKey)) files.push_back(model);
      if (WriteDetails(details, planName, planType, systemReport, userComments)) {
        files.push_back(details);
        if (BuildArchive(archive, files)) {
          const std::string project = database.ProjectDirectory().ToUtf8();
          if (!StartReporter(KernelSettings::Get().GetProblemReporter().ToUtf8(), archive, project) &&
              !project.empty()) {
            fs::copy_file(archive, fs::path(project) / archive.filename(), fs::copy_options::overwrite_existing,
                          error);
            if (!error) fs::remove(archive, error);
          }
        }
      }
      fs::remove(details, error);
    }
    fs::remove(macro, error);
    fs::remove(folder, error);
  } catch (...) {
    // A report never changes how the run ends.
  }
}
