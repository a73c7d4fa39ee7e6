#include "Post/ProxyPostProcessor.h"

#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Runtime/KernelSettings.h"
#include "Runtime/ProgressScope.h"

extern char** environ;

std::chrono::milliseconds CProxyPostProcessor::WaitPollInterval{2000};

namespace {

constexpr SettingsRoot kRoot = SettingsRoot::Maker;

// The first stages being loaded on this thread: a chain that comes back to one of them is refused.
thread_local std::set<CString> tLoading;

class LoadingGuard {
public:
  explicit LoadingGuard(const CString& name) : name_(name), entered_(tLoading.insert(name).second) {}
  ~LoadingGuard() {
    if (entered_) tLoading.erase(name_);
  }
  bool Entered() const { return entered_; }

private:
  CString name_;
  bool entered_;
};

// A new empty file in the kernel's temporary folder, named "ZEL" and six unique characters; empty when none
// can be made.
CString MakeTemporaryFile() {
  const CString folder = KernelSettings::Get().GetTemporaryFilesFolder();
  if (folder.IsEmpty()) return CString();
  std::string pattern = folder.ToUtf8() + "ZELXXXXXX";
  const int handle = mkstemp(pattern.data());
  if (handle < 0) return CString();
  close(handle);
  return CString::FromUtf8(pattern);
}

}  // namespace

CProxyPostProcessor::CProxyPostProcessor(bool visible, CString description, CString fileName, CString name)
    : CPostProcessor(2, visible, std::move(description), std::move(fileName), std::move(name)) {}

bool CProxyPostProcessor::Load(CEntityDatabase* database) {
  LoadingGuard guard(Name());
  if (!guard.Entered()) return false;
  LoadSettings();
  firstStage_.reset();
  if (tLoading.count(firstStageName_)) return false;
  firstStage_ = FindPostProcessor(firstStageName_);
  return firstStage_ && firstStage_->Load(database);
}

bool CProxyPostProcessor::LoadSettings() {
  if (firstStage_) (void)firstStage_->LoadSettings();
  const KernelSettings& settings = KernelSettings::Get();
  const CString key = GetRegistryKey();
  firstStageName_ = settings.GetString(kRoot, key, u"PostProcessor", CString());
  const CString relative = settings.GetString(kRoot, key, u"ProgramRelative", CString());
  program_ = relative.IsEmpty()
                 ? settings.GetString(kRoot, key, u"Program", CString())
                 : settings.GetString(kRoot, u"6.0\\", u"Installation Directory", CString()) + relative;
  arguments_ = settings.GetString(kRoot, key, u"Arguments", CString());
  useTemporaryFile_ = settings.GetBool(kRoot, key, u"UseTemporaryFile", false);
  waitForSecondStage_ = settings.GetBool(kRoot, key, u"WaitFor2ndStageProcess", false);
  return true;
}

bool CProxyPostProcessor::CopySettingsFrom(CPostProcessor& other) {
  if (auto* proxy = dynamic_cast<CProxyPostProcessor*>(&other)) {
    program_ = proxy->program_;
    arguments_ = proxy->arguments_;
    firstStageName_ = proxy->firstStageName_;
  }
  return true;
}

std::vector<std::string> SecondStageArguments(const CString& argumentsTemplate, const CString& intermediate,
                                              const CString& target) {
  std::vector<std::u16string> words;
  std::u16string word;
  bool inWord = false, quoted = false;
  for (const char16_t unit : argumentsTemplate.str()) {
    if (unit == u'"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (unit == u' ' || unit == u'\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += unit;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  std::vector<std::string> out;
  for (std::u16string& w : words) {
    CString text(w);
    // One pass, so that a name holding "%2" is not replaced again.
    CString replaced;
    for (int i = 0; i < text.GetLength(); ++i) {
      if (text[i] == u'%' && i + 1 < text.GetLength() && (text[i + 1] == u'1' || text[i + 1] == u'2')) {
        replaced += text[i + 1] == u'1' ? intermediate : target;
        ++i;
      } else {
        replaced += text[i];
      }
    }
    out.push_back(replaced.ToUtf8());
  }
  return out;
}

bool CProxyPostProcessor::Process(CProgressScope& progress, const EntityList& toolpaths, int units,
                                  const CString& fileName) {
  const CString intermediate = useTemporaryFile_ ? MakeTemporaryFile() : fileName;
  if (!firstStage_ || !firstStage_->Process(progress, toolpaths, units, intermediate)) return false;
  std::vector<std::string> arguments = SecondStageArguments(arguments_, intermediate, fileName);
  const std::string program = program_.ToUtf8();
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  bool result = !program.empty() && posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
  if (result && waitForSecondStage_) {
    int status = 0;
    for (;;) {
      const pid_t done = waitpid(child, &status, WNOHANG);
      if (done == child) {
        result = WIFEXITED(status) || WIFSIGNALED(status);
        break;
      }
      if (done < 0) {
        result = false;
        break;
      }
      std::this_thread::sleep_for(WaitPollInterval);
    }
  } else if (result) {
    // Nobody waits for it: the child is reaped by a detached waiter so it leaves no zombie behind.
    std::thread([child] {
      int status = 0;
      waitpid(child, &status, 0);
    }).detach();
  }
  if (useTemporaryFile_ && waitForSecondStage_ && !intermediate.IsEmpty()) unlink(intermediate.ToUtf8().c_str());
  return result;
}
