/*
 * Splits, joins and looks up file paths, and turns a locale name into a language abbreviation.
 * SplitPath works on the text alone, and the directory, file name and extension helpers put its
 * parts together again. Functions that touch the file system first pass the path through
 * ToNativePath, which turns backslashes into slashes; paths that come back from the platform pass
 * through FromNativePath. GetLongPathForm is the one that reads folder listings, to find the
 * stored spelling of each component.
 */
#include "Runtime/Paths.h"
#include "Runtime/KStringBytes.h"

#include <clocale>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/TextFormat.h"
#include "platform/ModulePath.h"
#include "platform/TempFolder.h"
#include "platform/UniqueFile.h"

bool IsPathSeparator(char16_t unit) { return unit == u'/' || unit == u'\\'; }

namespace {

int LastSeparator(const CString& path) {
  for (int i = path.GetLength() - 1; i >= 0; --i)
    if (IsPathSeparator(path[i])) return i;
  return -1;
}

bool HasDrive(const CString& path) {
  if (path.GetLength() < 2 || path[1] != u':') return false;
  const char16_t letter = path[0];
  return (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
}

bool IsShare(const CString& path) {
  return path.GetLength() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]);
}

bool EndsWithSeparator(const CString& path) { return !path.IsEmpty() && IsPathSeparator(path[path.GetLength() - 1]); }

// The spelling under which `name` is stored in `folder`: the exact one when it exists, else the one entry that
// matches without regard to case. Empty when there is none.
std::string FindStoredName(const std::string& folder, const std::string& name) {
  struct stat info {};
  // An empty folder means the current directory, so a relative path can be looked up from its
  // first component.
  const std::string searchFolder = folder.empty() ? "." : folder;
  const std::string joined = searchFolder.back() == '/' ? searchFolder + name : searchFolder + "/" + name;
  // lstat does not follow links, so a link whose target is gone still counts as a stored name.
  if (lstat(joined.c_str(), &info) == 0) return name;
  DIR* listing = opendir(searchFolder.c_str());
  if (!listing) return std::string();
  const CString wanted = CString::FromUtf8(name);
  std::string found;
  int matches = 0;
  while (const dirent* entry = readdir(listing)) {
    if (CString::FromUtf8(entry->d_name).CompareNoCase(wanted) == 0) {
      found = entry->d_name;
      ++matches;
    }
  }
  closedir(listing);
  // Several matches are treated like none: with both "Readme" and "README" in the folder, "readme"
  // gives an empty result, not an arbitrary choice.
  return matches == 1 ? found : std::string();
}

CString JoinLong(const CString& parent, const CString& name) {
  if (parent.IsEmpty()) return name;
  // A bare drive gets no separator, because "C:" and "a" must give "C:a"; a slash would turn a
  // drive-relative path into one from the root.
  if (EndsWithSeparator(parent) || (parent.GetLength() == 2 && HasDrive(parent))) return parent + name;
  return parent + u'/' + name;
}

}  // namespace

// The four parts joined in order give the input again, since the folder keeps its last separator
// and the extension its dot. "C:/dir/a.txt" gives "C:", "/dir/", "a" and ".txt".
CPathParts SplitPath(const CString& path) {
  CPathParts parts;
  int start = 0;
  if (HasDrive(path)) {
    parts.drive = path.Left(2);
    start = 2;
  }
  const int separator = LastSeparator(path);
  // Without a separator the name starts right after the drive, if there is one: "C:a.txt" has an
  // empty folder and the name "a".
  const int nameStart = separator >= start ? separator + 1 : start;
  parts.folder = path.Mid(start, nameStart - start);
  const CString file = path.Mid(nameStart);
  const int dot = file.ReverseFind(u'.');
  // A dot in first place belongs to the name, so ".profile" has no extension. Otherwise the last
  // dot counts: "a.tar.gz" ends in ".gz".
  if (dot > 0) {
    parts.name = file.Left(dot);
    parts.extension = file.Mid(dot);
  } else {
    parts.name = file;
  }
  return parts;
}

CString GetPathDirectory(const CString& path) {
  const CPathParts parts = SplitPath(path);
  return parts.drive + parts.folder;
}

CString GetFileNameWithExtension(const CString& path) {
  const CPathParts parts = SplitPath(path);
  return parts.name + parts.extension;
}

CString GetPathWithoutExtension(const CString& path) {
  const CPathParts parts = SplitPath(path);
  return parts.drive + parts.folder + parts.name;
}

// The extension is appended as given and must bring its own dot: "a.txt" with ".bak" gives
// "a.bak", with "bak" it gives "abak".
CString ReplaceExtension(const CString& path, const CString& extension) {
  return GetPathWithoutExtension(path) + extension;
}

CString AppendPathComponent(const CString& folder, const CString& name) {
  if (folder.IsEmpty()) return name;
  if (EndsWithSeparator(folder)) return folder + name;
  // The new separator follows the folder's style only when that is purely backslashes. A folder
  // with slashes, with both kinds or with none gets a slash.
  const bool backslashesOnly = folder.Find(u'\\') >= 0 && folder.Find(u'/') < 0;
  return folder + (backslashesOnly ? u'\\' : u'/') + name;
}

// Rebuilds the path one component at a time in its stored spelling. The result covers only the
// part that exists: "/tmp/x/y" gives "/tmp" when x is missing there.
CString GetLongPathForm(const CString& path) {
  if (IsShare(path)) return path;
  CString rest = path;
  // A trailing separator is dropped, but a path that is only a separator stays, as it stands for
  // the root.
  if (rest.GetLength() > 1 && EndsWithSeparator(rest)) rest = rest.Left(rest.GetLength() - 1);
  CString result;
  if (HasDrive(rest)) {
    result = rest.Left(2);
    rest = rest.Mid(2);
  }
  if (!rest.IsEmpty() && IsPathSeparator(rest[0])) {
    result += rest[0];
    rest = rest.Mid(1);
  }
  // Walk down from the root and stop at the first component that is missing: looking further would find a
  // same-named entry in the wrong folder.
  int first = 0;
  while (first <= rest.GetLength()) {
    int end = first;
    while (end < rest.GetLength() && !IsPathSeparator(rest[end])) ++end;
    const CString component = rest.Mid(first, end - first);
    first = end + 1;
    // Doubled separators give empty components, and so can the last pass, where the start equals
    // the length; they are skipped and not taken for missing entries.
    if (component.IsEmpty()) continue;
    // The search runs in the part already corrected, so each component is looked up in the folder
    // as it is really spelled.
    const std::string stored = FindStoredName(ToNativePath(result), ToUtf8KeepingBytes(component));
    if (stored.empty()) break;
    result = JoinLong(result, FromUtf8KeepingBytes(stored));
  }
  return result;
}

std::string ToNativePath(const CString& path) {
  CString native = path;
  native.Replace(u"\\", u"/");
  return ToUtf8KeepingBytes(native);
}

CString FromNativePath(const std::string& path) { return FromUtf8KeepingBytes(path); }

CString GetTemporaryFilesFolder() { return FromNativePath(platform::TempFolder()); }

CString CreateTempFileName(const CString* folder, const CString& prefix) {
  // Only a null pointer selects the temporary folder; a pointer to an empty text gives an empty
  // result.
  const CString where = folder ? *folder : GetTemporaryFilesFolder();
  if (where.IsEmpty()) return CString();
  return FromNativePath(platform::CreateUniqueFile(ToNativePath(where), ToNativePath(prefix)));
}

bool FileExists(const CString& path) {
  struct stat info {};
  // stat follows links, so a link without a target does not exist here, unlike in FindStoredName.
  // Folders count as existing too.
  return !path.IsEmpty() && stat(ToNativePath(path).c_str(), &info) == 0;
}

bool FileReadable(const CString& path) { return !path.IsEmpty() && access(ToNativePath(path).c_str(), R_OK) == 0; }

CString GetModuleFilePath(const void* addressInModule) {
  return FromNativePath(platform::ModulePathOf(addressInModule));
}

// A directory taken from a full path ends with its separator, so a file name can be appended
// directly.
CString GetModuleDirectory(const void* addressInModule) {
  return GetPathDirectory(GetModuleFilePath(addressInModule));
}

CString GetExecutablePath() { return FromNativePath(platform::ExecutablePath()); }

CString GetExecutableDirectory() { return GetPathDirectory(GetExecutablePath()); }

namespace {

struct LanguageRow {
  const char* locale;  // language, or language_COUNTRY
  const char16_t* abbreviation;
};

// The abbreviations older help and resource files are named with; more specific rows come first.
constexpr LanguageRow kLanguages[] = {
    {"en_GB", u"ENG"}, {"en_AU", u"ENA"}, {"en_CA", u"ENC"}, {"en_NZ", u"ENZ"}, {"en_IE", u"ENI"},
    {"en", u"ENU"},    {"de_AT", u"DEA"}, {"de_CH", u"DES"}, {"de", u"DEU"},    {"fr_BE", u"FRB"},
    {"fr_CA", u"FRC"}, {"fr_CH", u"FRS"}, {"fr", u"FRA"},    {"es_MX", u"ESM"}, {"es", u"ESP"},
    {"it_CH", u"ITS"}, {"it", u"ITA"},    {"nl_BE", u"NLB"}, {"nl", u"NLD"},    {"pt_BR", u"PTB"},
    {"pt", u"PTG"},    {"sv", u"SVE"},    {"da", u"DAN"},    {"nb", u"NOR"},    {"no", u"NOR"},
    {"fi", u"FIN"},    {"pl", u"PLK"},    {"cs", u"CSY"},    {"sk", u"SKY"},    {"hu", u"HUN"},
    {"ru", u"RUS"},    {"tr", u"TRK"},    {"el", u"ELL"},    {"ja", u"JPN"},    {"ko", u"KOR"},
    {"zh_TW", u"CHT"}, {"zh_HK", u"ZHH"}, {"zh", u"CHS"},    {"sl", u"SLV"},    {"ro", u"ROM"},
};

}  // namespace

CString LanguageAbbreviation(const CString& locale) {
  std::string name = locale.ToUtf8();
  if (name.empty()) {
    // With a null argument setlocale only reports the current setting. A program that has not set
    // a locale is in "C", which gives "ENU" below.
    const char* current = std::setlocale(LC_MESSAGES, nullptr);
    name = current ? current : "";
  }
  // Cuts off the encoding and the modifier: "de_DE.UTF-8" becomes "de_DE".
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return u"ENU";
  for (const LanguageRow& row : kLanguages) {
    const std::string key = row.locale;
    // A two-letter row also covers its language with an unlisted country: "de_LU" falls to "de"
    // and gives "DEU", while "de_AT" has already matched its own row. The underscore test keeps
    // three-letter codes from matching by their first two letters.
    if (name == key || (key.size() == 2 && name.size() > 2 && name.compare(0, 2, key) == 0 && name[2] == '_'))
      return row.abbreviation;
  }
  // Unlisted languages: the language code with the first letter of the country, as the system names most.
  CString fallback = CString::FromUtf8(name.substr(0, 2));
  // For example "uk_UA" gives "uk" and "U", so "UKU". Without a country only the language code
  // remains, and the result has two letters.
  const auto underscore = name.find('_');
  fallback += CString::FromUtf8(underscore != std::string::npos && underscore + 1 < name.size()
                                    ? name.substr(underscore + 1, 1)
                                    : std::string());
  return fallback.MakeUpper();
}

CString FormatWithLanguageAbbreviation(const CString& locale, const CString& format) {
  return Format(format.str(), LanguageAbbreviation(locale));
}
