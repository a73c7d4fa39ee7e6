#pragma once
// A text file being read or written. Its messages carry the place in the file they are about.

#include "Files/InputOutputFile.h"
#include "Files/TextError.h"

class CTextInputOutputFile : public CInputOutputFile {
public:
  // A closed text file that collects nothing (the form the text writers open for writing).
  CTextInputOutputFile() = default;
  // Opens and maps `path` for reading and collects errors and warnings. A path that cannot be opened raises
  // CFileException; a file that cannot be mapped (an empty one) stays closed: test IsOpen() before reading.
  explicit CTextInputOutputFile(const CString& path);
  CTextInputOutputFile(CTextInputOutputFile&&) noexcept = default;
  CTextInputOutputFile& operator=(CTextInputOutputFile&&) noexcept = default;
  virtual ~CTextInputOutputFile() = default;

  static CTextInputOutputFile ConstructEmpty() { return CTextInputOutputFile(); }
  static CTextInputOutputFile ConstructForReading(const CString& path) { return CTextInputOutputFile(path); }

  using CInputOutputFile::AddError;
  using CInputOutputFile::AddWarning;
  // `position` points at the offending character in the mapped view.
  template <typename... Args>
  void AddWarning(const void* position, MessageId messageId, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> packed{FormatArg(args)...};
    AddPositionedMessageV(kWarning, position, messageId, packed);
  }
  template <typename... Args>
  void AddError(const void* position, MessageId messageId, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> packed{FormatArg(args)...};
    AddPositionedMessageV(kError, position, messageId, packed);
  }
  // Errors are recorded while errors are collected; warnings only while warnings are collected too.
  void AddPositionedMessageV(int severity, const void* position, MessageId messageId, std::span<const FormatArg> args);
};
