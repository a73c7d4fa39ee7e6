#pragma once
// The scanner over macro files: a stack of open files for nested includes, positioned diagnostics and the
// conversion of UTF-16 sources to the narrow encoding.

#include <memory>
#include <string>
#include <vector>

#include "Macro/MacroScanner.h"

class CMacroFileScanner : public Macro_scan {
public:
  explicit CMacroFileScanner(int tokenBufferSize) : Macro_scan(tokenBufferSize) {}

  // Pushes the file on the include stack; false (with a message) when it is already open or cannot be read.
  [[nodiscard]] bool Open(const CString& path);
  bool OpenInclude(std::string_view quotedName) override;
  void CloseFile();
  bool HasOpenFile() const { return !files_.empty(); }

  int ReadChar() override;
  bool EndOfInput() override;
  void UnmatchedChar(int byte) override;
  void ReportWarning(const CString& text) override;
  void ReportError(const CString& text) override;

  // Finds `name` in the folders of `searchPath` (separated by semicolons; empty: the current folder); an
  // absolute name is taken as it is. Empty when not found.
  static CString SearchFile(const CString& name, const CString& searchPath, const CString& defaultExtension = CString());

private:
  struct OpenFile {
    CString path;
    std::string bytes;
    std::size_t position = 0;
    int line = 1;
    int column = 1;
    std::string pendingOfOuter;
  };
  std::vector<std::unique_ptr<OpenFile>> files_;
};

// The bytes of a macro source as the scanner reads them: UTF-16 with its byte-order mark becomes UTF-8; any
// other content is kept as it is.
std::string DecodeMacroSource(std::string bytes);
