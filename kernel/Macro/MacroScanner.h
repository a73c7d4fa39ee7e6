#pragma once
// The macro scanner: turns source bytes (UTF-8) into tokens, resolving identifiers to symbols of the open
// scopes as they are read, following include directives and counting lines for diagnostics.

#include <string>
#include <string_view>
#include <vector>

#include "Macro/MacroSymbol.h"

class CMacroEnvironment;

namespace MacroToken {
constexpr int End = 0;
constexpr int Overflow = -2;
constexpr int Identifier = 257, IntLiteral = 258, RealLiteral = 259, BoolLiteral = 260, StringLiteral = 261;
constexpr int IntListOpener = 262, RealListOpener = 263, EntityListOpener = 264, StringListOpener = 265, PointListOpener = 266;
constexpr int Sorted = 267, Unsorted = 268, Const = 269, Ampersand = 270;
constexpr int Void = 271, Bool = 272, Int = 273, Real = 274, Entity = 275, String = 276, Point = 277;
constexpr int IntList = 278, RealList = 279, PointList = 280, EntityList = 281, StringList = 282;
constexpr int IntSet = 283, RealSet = 284, EntitySet = 285, StringSet = 286;
constexpr int PlusAssign = 287, LessEqual = 288, GreaterEqual = 289, Equal = 290, NotEqual = 291, And = 292, Or = 293;
constexpr int If = 294, Else = 295, While = 296, Do = 297, For = 298, In = 299, Return = 300;
}  // namespace MacroToken

// The words of the language itself (types, statements, true, false, include): no name may be one.
std::vector<std::string_view> MacroKeywords();

// Scopes, the environment link, identifier resolution and diagnostics shared by every scanner.
class CScannerBase {
public:
  CScannerBase() = default;
  virtual ~CScannerBase() = default;
  CScannerBase(const CScannerBase&) = delete;
  CScannerBase& operator=(const CScannerBase&) = delete;

  void SetEnvironment(CMacroEnvironment* environment) { environment_ = environment; }
  CMacroEnvironment* GetEnvironment() const { return environment_; }
  void SetSourceName(const CString& name);
  const CString* GetSourceName() const { return sourceName_; }
  virtual int GetLine() const = 0;
  // Where the token now being scanned, or the last one scanned, starts on its line (from 1); 0 for none.
  virtual int GetColumn() const { return 0; }

  // The quoted name as scanned; true when the input switched to that file.
  virtual bool OpenInclude(std::string_view) { return false; }
  // Without a position; the file scanner adds its own.
  virtual void ReportWarning(const CString& text);
  virtual void ReportError(const CString& text);
  void ReportErrorId(int messageId);
  void ReportWarningId(int messageId);

  void PushScope();
  CMacroSymbolTablePtr PopScope();
  void DropScopes() { scopes_.clear(); }
  bool HasOpenScope() const { return !scopes_.empty(); }
  CMacroSymbol* ResolveIdentifier(const CString& name);
  void SetGlobalLookup(bool on) { globalLookup_ = on; }

private:
  std::vector<CMacroSymbolTablePtr> scopes_;  // innermost last
  CMacroEnvironment* environment_ = nullptr;
  const CString* sourceName_ = nullptr;
  bool globalLookup_ = true;
};

struct MacroTokenValue {
  std::int32_t intValue = 0;
  double realValue = 0.0;
  bool boolValue = false;
  CString text;
  CMacroSymbol* symbol = nullptr;
  int line = 0, column = 0;  // where the token starts
};

// The longest-match scanner over bytes that a derived class supplies.
class Macro_scan : public CScannerBase {
public:
  explicit Macro_scan(int tokenBufferSize);

  // The next token: 0 at the end of input, -2 when the scan cannot go on (the parse then fails).
  int NextToken();
  const MacroTokenValue& Value() const { return value_; }

  void Reset();
  void SetLine(int line) { line_ = line; }
  int GetLine() const override { return line_; }
  int GetColumn() const override { return tokenColumn_; }
  // The column of the next byte, which an include keeps for the file it returns to.
  int GetNextColumn() const { return column_; }
  void SetNextColumn(int column) { column_ = column; }

  // The next input byte, or -1 at the end of the current input.
  virtual int ReadChar() = 0;
  // Called when the input is exhausted; true ends the scan.
  virtual bool EndOfInput() = 0;
  virtual void UnmatchedChar(int byte);

protected:
  // Bytes read ahead but not consumed belong to the input they came from; include switching keeps them.
  std::string TakePending();
  void RestorePending(std::string pending);
  // Ends the scan with failure after a message (a missing include, an unclosed comment).
  void Fail() { failed_ = true; }

private:
  int Get();
  void Unget(std::string_view bytes);
  void Consume(std::string_view bytes);
  void Advance(char byte);
  // The steps of the scan outside an include name: each starts on the token's first byte, read ahead.
  int ScanNormal(bool& produced);
  int Accept(std::string& token, std::size_t length, int result, bool& produced);
  int ScanSlash(std::string& token, bool& produced);
  int ScanNumber(std::string& token, int c, bool& produced);
  int ScanStringLiteral(std::string& token, bool& produced);
  int ScanListOpener(std::string& token, bool& produced);
  int ScanWord(std::string& token, int c, bool& produced);
  int ScanOperator(std::string& token, int c, bool& produced);
  int ScanIncludeName();
  bool ScanString(std::string& token, std::string& value, bool replaceEscapes, int& escapeWarnings);
  void ReadAhead(std::string& token, int& byte);

  int tokenBufferSize_;
  int line_ = 1;
  int column_ = 1;
  int tokenColumn_ = 1;
  bool includeName_ = false;
  bool sawEnd_ = false;
  bool failed_ = false;
  bool overflow_ = false;
  int readsThisToken_ = 0;
  std::string pending_;
  MacroTokenValue value_;
};

// A scanner over a text in memory; includes are ignored and positions are not reported.
class CMacroStringScanner : public Macro_scan {
public:
  explicit CMacroStringScanner(int tokenBufferSize) : Macro_scan(tokenBufferSize) {}
  // The text is UTF-8; the source name becomes "MacroStringScanner".
  void SetText(std::string text);
  int ReadChar() override;
  bool EndOfInput() override { return position_ >= text_.size(); }

private:
  std::string text_;
  std::size_t position_ = 0;
};
