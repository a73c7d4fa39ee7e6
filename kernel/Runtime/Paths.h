#pragma once
// Path text, temporary names, file tests and module locations. Paths use '/' inside the kernel; every
// operation here also accepts '\' (project files and macros written on other systems carry it), and an
// optional drive ("C:") is kept as part of the path. No length limits.

#include <string>

#include "Runtime/KString.h"

bool IsPathSeparator(char16_t unit);

// A path cut into drive ("C:" or empty), folder (with its trailing separator), name and extension (with its dot).
// A name that starts with its only dot (".profile") has no extension.
struct CPathParts {
  CString drive;
  CString folder;
  CString name;
  CString extension;
};
CPathParts SplitPath(const CString& path);

CString GetPathDirectory(const CString& path);
CString GetFileNameWithExtension(const CString& path);
CString GetPathWithoutExtension(const CString& path);
// `extension` carries its own dot.
CString ReplaceExtension(const CString& path, const CString& extension);
// Joins with the separator the folder already uses ('/' unless it holds only '\'); an empty folder gives the name.
CString AppendPathComponent(const CString& folder, const CString& name);
// Each component as it is stored on disk (found case-insensitively when the exact spelling is missing);
// components that do not exist are dropped, with everything after them. A share (\\server\share) is unchanged.
CString GetLongPathForm(const CString& path);

// The path as the system's file calls take it: UTF-8 with '\' read as '/'.
std::string ToNativePath(const CString& path);
CString FromNativePath(const std::string& path);

// The kernel's folder for temporary files, ending in '/'.
CString GetTemporaryFilesFolder();
// Creates a new, empty file with a unique name beginning with `prefix` in `folder` (null: the kernel's
// temporary-files folder) and returns its path; empty text when the folder is empty or unusable.
CString CreateTempFileName(const CString* folder, const CString& prefix);

bool FileExists(const CString& path);
bool FileReadable(const CString& path);

// A module is named by any address inside it; null names the main executable.
CString GetModuleFilePath(const void* addressInModule);
CString GetModuleDirectory(const void* addressInModule);
CString GetExecutablePath();
CString GetExecutableDirectory();

// The three-letter abbreviation of a locale's language ("ENU", "DEU"); `locale` is a name such as "de_DE.UTF-8",
// empty for the process's message locale.
CString LanguageAbbreviation(const CString& locale);
// `format` with its %s replaced by the locale's abbreviation ("Help%s.html" -> "HelpDEU.html").
CString FormatWithLanguageAbbreviation(const CString& locale, const CString& format);
