#pragma once
// The compile-time world of macro programs: symbols, functions, global declarations and the diagnostics
// channel. Every environment starts with the kernel's system functions declared.

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Macro/MacroFunction.h"
#include "Macro/MacroSymbol.h"

class CEntityDatabase;

// One global declaration in source order: its declarators and, for each, whether it passed its check. An
// initialiser that failed its check never runs, as a function that failed its check never runs.
struct CMacroGlobalDeclaration {
  std::shared_ptr<CMacroNodeList> declarators;
  std::vector<bool> checked;
};

class CMacroEnvironment {
public:
  static constexpr int kDefaultTokenBufferSize = 1024;
  static constexpr int kFileParserDepth = 150;
  static constexpr int kTextParserDepth = 1024;

  explicit CMacroEnvironment(CEntityDatabase* database = nullptr);
  // A layer over `base`, a compiled environment that nothing changes any more (a plan type's parameter
  // table): the layer sees the base's symbols and functions under their numbers, and whatever it compiles,
  // declares or removes stays its own, so that one base serves many layers on many threads at once. A null
  // base gives the plain environment.
  CMacroEnvironment(CEntityDatabase* database, std::shared_ptr<const CMacroEnvironment> base);
  virtual ~CMacroEnvironment();
  CMacroEnvironment(const CMacroEnvironment&) = delete;
  CMacroEnvironment& operator=(const CMacroEnvironment&) = delete;

  // Diagnostics without a source position.
  virtual void ReportWarning(const CString& text);
  virtual void ReportError(const CString& text);
  // Positioned diagnostics, logged as "%s(%d): warning: %s" / "%s(%d): error: %s".
  void LogWarning(const CString& text, const CString* sourceName, int line);
  void LogError(const CString& text, const CString* sourceName, int line);
  void LogWarningId(int messageId, const CString* sourceName, int line);
  void LogErrorId(int messageId, const CString* sourceName, int line);
  // A quiet environment logs nothing and only counts its warnings and errors: one built to be shared leaves
  // a text that draws any to the compile that reports it.
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  int DiagnosticCount() const { return diagnostics_; }

  // A layer answers a name of its base with a symbol of its own under the same number, so that what its
  // texts do to the symbol never reaches the base.
  CMacroSymbol* FindGlobal(const CString& name);
  CMacroSymbol* CreateGlobal(const CString& name);
  // The environment's own symbols; a layer's base holds the rest.
  const CMacroSymbolTable& GetGlobals() const { return globals_; }
  // Every global variable, the base's included.
  template <typename Visit>
  void ForEachGlobalVariable(Visit visit) const {
    const auto variable = [&visit](const CMacroSymbol& symbol) {
      if (symbol.GetKind() == CMacroSymbol::GlobalVariable) visit(symbol);
    };
    globals_.ForEach(variable);
    if (base_)
      base_->globals_.ForEach([&](const CMacroSymbol& symbol) {
        if (symbol.GetKind() == CMacroSymbol::GlobalVariable && !globals_.Find(symbol.GetName())) visit(symbol);
      });
  }
  int GetGlobalCount() const { return globalCount_; }
  const CString* InternSourceName(const CString& name);

  bool DeclareFunction(const CMacroType& type, CMacroSymbol* symbol, CMacroSymbolTablePtr scope, CMacroParameterList parameters);
  bool DefineFunction(const CMacroType& type, CMacroSymbol* symbol, CMacroSymbolTablePtr scope, CMacroParameterList parameters,
                      std::unique_ptr<CMacroNodeList> body);
  bool RemoveFunction(const CString& name);
  CMacroFunctionHandle FindFunctionByName(const CString& name) const;
  CMacroFunctionHandle FindFunctionByNumber(int number) const;
  // The function of a symbol number, or none; the fast path of calls inside macro code.
  CMacroFunction* FunctionAt(int number) const {
    return number > 0 && static_cast<std::size_t>(number) < functions_.size() ? functions_[static_cast<std::size_t>(number)].get() : nullptr;
  }
  bool HasFunction(const CString& name) const { return FindFunctionByName(name).function != nullptr; }
  // A name the language keeps for one of its system functions: no macro may declare it.
  bool IsSystemFunctionName(const CString& name) const;
  // "x - Redefinition of identifier.", or that x is reserved when a system function has that name.
  CString RedefinitionText(const CString& name) const;

  void AddGlobalDeclaration(CMacroGlobalDeclaration declaration) { globalDeclarations_.push_back(std::move(declaration)); }
  const std::vector<CMacroGlobalDeclaration>& GetGlobalDeclarations() const { return globalDeclarations_; }

  // True when the file and its includes, or the text, parsed without failure.
  [[nodiscard]] bool CompileFile(const CString& path);
  [[nodiscard]] bool CompileText(const CString& text);

  // Declares the kernel's system functions; true when every one was installed. Their prototype texts are
  // parsed once per process (the first environment pays for it) and every environment then takes its own
  // symbols and function objects over the shared, unchanging parameter scopes.
  bool InstallSystemFunctions();
  bool InSystemPrototypeMode() const { return systemMode_; }

  // Folders searched for include files, separated by semicolons, and the scanners' token buffer size: the
  // kernel settings "Macro Search Path" and "Token Buffer Size" unless set here (tools and tests set them).
  void SetSearchPath(const CString& folders) { searchPath_ = folders; }
  CString GetSearchPath() const;
  void SetTokenBufferSize(int size) { tokenBufferSize_ = size; }
  int GetTokenBufferSize() const;
  CEntityDatabase* GetDatabase() const { return database_; }

private:
  struct PrototypeSet {};
  // The process's one parse of the system prototype table.
  explicit CMacroEnvironment(PrototypeSet);
  static const CMacroEnvironment& SystemPrototypes();
  void ParseSystemPrototypes();

  int globalCount_ = 0;
  CEntityDatabase* database_;
  std::shared_ptr<const CMacroEnvironment> base_;
  bool quiet_ = false;
  int diagnostics_ = 0;
  bool systemMode_ = false;
  MacroNativeFunction pendingNative_ = nullptr;
  MacroArgumentMatcher pendingMatcher_ = nullptr;
  CMacroSymbolTable globals_;
  std::map<CString, int> functionNames_;
  // By symbol number, so that a call inside macro code finds its function at once.
  std::vector<std::shared_ptr<CMacroFunction>> functions_;
  std::deque<CString> sourceNames_;
  std::vector<CMacroGlobalDeclaration> globalDeclarations_;
  std::optional<CString> searchPath_;
  std::optional<int> tokenBufferSize_;
  // Prototype texts that failed to parse (only the prototype set has any).
  std::vector<CString> failedPrototypes_;
};

// The text between double quotes with backslash, quote, line feed, carriage return and tab escaped, so that it
// scans back to `text` as one string literal.
CString QuoteMacroString(const CString& text);

// Finds a macro file by a name pattern with one "%s" for a language abbreviation; `name` receives the path.
[[nodiscard]] bool FindMacroFile(const CString& pattern, CString& name, const CString& searchPath);
