/*
 * Parses INI text once into two sorted maps, one of values and one of section spellings, and
 * answers lookups from them. Names are folded both when stored and when searched, so the two sides
 * must keep using the same helpers. The sort order lets a section's values and subsections be
 * found by prefix. The free functions at the end choose the file's path and explain why a file
 * named by the environment variable cannot be read.
 */
#include "Runtime/SettingsFileBackend.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/BoundedFileRead.h"
#include "Runtime/Messages.h"

namespace {

// Gives "Tools/Mill" and "tools\mill" the same key. ListSubsections cuts the original spelling at
// positions found in the folded text, so folding must not change the length.
std::u16string Folded(const CString& text) {
  CString copy = text;
  copy.Replace(u"/", u"\\");
  return copy.MakeLower().str();
}

// The '|' ends the section part: keys of section `a` start with `a|` and are not mistaken for
// those of `ab`.
std::u16string ValueKey(const CString& section, const CString& name) { return Folded(section) + u'|' + Folded(name); }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

CFileSettingsBackend CFileSettingsBackend::FromText(std::string_view text) {
  CFileSettingsBackend store;
  // A byte-order mark is not part of the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  CString section;
  bool inSection = false;
  std::size_t number = 0;
  const auto skipped = [&] {
    if (store.firstUnreadLine_ == 0) store.firstUnreadLine_ = number;
  };
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const std::size_t close = line.rfind(']');
      // `[]` has its closing bracket at index 1 and is refused. A refused header also ends the
      // section before it, so the values below it are skipped instead of being filed under the
      // wrong section.
      inSection = close != std::string_view::npos && close > 1;
      if (!inSection) {
        skipped();
        continue;
      }
      section = CString::FromUtf8(Trimmed(line.substr(1, close - 1)));
      // A repeated section keeps its first spelling, while a repeated value further down
      // overwrites the earlier one.
      store.sections_.emplace(Folded(section), section);
      continue;
    }
    // The first '=' splits the line, so `A=b=c` gives the value `b=c`.
    const std::size_t equals = line.find('=');
    const std::string_view name = Trimmed(line.substr(0, equals == std::string_view::npos ? 0 : equals));
    if (!inSection || equals == std::string_view::npos || name.empty()) {
      skipped();
      continue;
    }
    std::string_view value = Trimmed(line.substr(equals + 1));
    // Trimming came first, so blanks inside the quotes survive. The size test keeps a lone quote
    // from counting as both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    store.values_[ValueKey(section, CString::FromUtf8(name))] = CString::FromUtf8(value);
  }
  return store;
}

CFileSettingsBackend CFileSettingsBackend::FromFile(const std::string& path) {
  // A settings file is a few hundred lines; a pipe or a device named as one is refused, not waited on.
  constexpr std::uint64_t kLargestSettingsFile = std::uint64_t(16) << 20;
  std::string text;
  const CBoundedRead read = ReadBoundedFile(CString::FromUtf8(path), kLargestSettingsFile, u"settings file", text);
  if (!read) {
    // Read before any run has a log: the reason goes where the kernel's log lines go without one.
    if (read.status != BoundedReadStatus::Missing) std::fprintf(stderr, "%s\n", read.reason.ToUtf8().c_str());
    return {};
  }
  return FromText(text);
}

std::optional<CString> CFileSettingsBackend::Read(SettingsRoot, const CString& section, const CString& name) const {
  const auto found = values_.find(ValueKey(section, name));
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

// A section is present through its own header, a value under it or a header below it: with only
// `[A\B]` in the file, `A` exists too. lower_bound lands on the first key not before the prefix,
// so testing that one key settles each search.
bool CFileSettingsBackend::HasSection(SettingsRoot, const CString& section) const {
  const std::u16string folded = Folded(section);
  if (sections_.contains(folded)) return true;
  const auto own = values_.lower_bound(folded + u'|');
  if (own != values_.end() && own->first.compare(0, folded.size() + 1, folded + u'|') == 0) return true;
  const auto below = sections_.lower_bound(folded + u'\\');
  return below != sections_.end() && below->first.compare(0, folded.size() + 1, folded + u'\\') == 0;
}

std::vector<CString> CFileSettingsBackend::ListSubsections(SettingsRoot, const CString& section) const {
  const std::u16string prefix = Folded(section) + u'\\';
  std::vector<CString> names;
  std::u16string last;
  for (auto it = sections_.lower_bound(prefix); it != sections_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
       ++it) {
    const std::u16string rest = it->first.substr(prefix.size());
    // Cut at the next '\', so `[A\B\C]` lists B under A even when `[A\B]` has no header of its
    // own.
    const std::u16string folded = rest.substr(0, rest.find(u'\\'));
    if (folded.empty() || folded == last) continue;
    last = folded;
    // The spelling of the section as the file gives it.
    names.push_back(it->second.Mid(static_cast<int>(prefix.size()), static_cast<int>(folded.size())));
  }
  return names;
}

std::string KernelSettingsFilePath() {
  // An empty variable counts as unset. A named file is returned without a look at the disk, so a
  // missing one does not fall back to the folders below. With none of the three variables set, the
  // path is empty.
  if (const char* named = std::getenv(kKernelSettingsVariable); named && *named) return named;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
    return std::string(config) + "/millrook/kernel-settings.ini";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/millrook/kernel-settings.ini";
  return {};
}

CString NamedSettingsFileProblem() {
  const char* named = std::getenv(kKernelSettingsVariable);
  if (!named || !*named || ::access(named, R_OK) == 0) return CString();
  return FormatResourceString(MessageId::SettingsFileUnreadable, CString::FromUtf8(named),
                              CString::FromUtf8(kKernelSettingsVariable), CString::FromUtf8(std::strerror(errno)));
}
