#include "Post/PostProblem.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Macro/MacroEnvironment.h"
#include "Runtime/Ids.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/Messages.h"
#include "Runtime/SettingsFileBackend.h"
#include "Runtime/ThreadDatabase.h"

namespace {

CString Joined(const CString& a, const CString& b) { return a.IsEmpty() ? b : b.IsEmpty() ? a : a + u" " + b; }

// A registration CreatePostProcessor refuses: the first value it lacks.
const char16_t* MissingValue(const CString& name) {
  const KernelSettings& settings = KernelSettings::Get();
  const CString key = PostProcessorKey(name);
  const int type = settings.GetInt(SettingsRoot::Maker, key, u"Type", -1);
  if (type != 0 && type != 2 && type != 3 && type != 4) return u"Type";
  if (settings.GetString(SettingsRoot::Maker, key, u"Description", CString()).IsEmpty()) return u"Description";
  return u"Filename";
}

CString RegistrationProblem(const CString& name) {
  if (CString unreadable = NamedSettingsFileProblem(); !unreadable.IsEmpty()) return unreadable;
  const std::string path = KernelSettingsFilePath();
  if (path.empty()) return CString();
  const CString file = CString::FromUtf8(path);
  if (::access(path.c_str(), F_OK) != 0)
    return FormatResourceString(MessageId::NoSettingsFile, file, CString::FromUtf8(kKernelSettingsVariable));
  CString why;
  const CFileSettingsBackend read = CFileSettingsBackend::FromFile(path);
  if (const std::size_t line = read.FirstUnreadLine(); line > 0) {
    why = FormatResourceString(MessageId::SettingsFileJunk, file, static_cast<int>(line));
    if (read.ValueCount() == 0) return why;
  }
  if (!KernelSettings::Get().OpenSection(SettingsRoot::Maker, PostProcessorKey(name)))
    return Joined(why, FormatResourceString(MessageId::PostNotInSettings, file, name));
  return Joined(why, FormatResourceString(MessageId::PostEntryIncomplete, name, file, CString(MissingValue(name))));
}

// A macro post that did not load: its file is not there, or it does not compile.
CString FileProblem(const CPostProcessor& post) {
  if (post.Type() == 2) return CString();
  CString resolved;
  // The load has said already that the file was not found.
  CThreadDatabaseScope quiet(nullptr);
  if (FindMacroFile(post.FileName(), resolved, KernelSettings::Get().GetMacroSearchPath()))
    return FormatResourceString(MessageId::PostFileNotCompiled, resolved);
  const std::string named = post.FileName().ToUtf8();
  const int error = ::access(named.c_str(), R_OK) == 0 ? ENOENT : errno;
  return FormatResourceString(MessageId::PostFileUnreadable, post.FileName(), CString::FromUtf8(std::strerror(error)));
}

}  // namespace

CString PostProcessorProblem(const CString& name, const CPostProcessor* post) {
  if (!KernelSettings::ReadsSettingsFile()) return CString();
  if (!post) return RegistrationProblem(name);
  return post->IsLoaded() ? CString() : FileProblem(*post);
}
