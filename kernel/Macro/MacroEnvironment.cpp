/*
 * Holds the symbols, functions and diagnostics count that compiling macro text fills in, and
 * starts those compiles by putting a scanner and a parser to work on this environment. A symbol's
 * number is also its index in functions_, and functionNames_ leads from a name to that same
 * number. System prototypes are parsed once into a static environment, from which each plain
 * environment copies symbols and builds its own function objects. A layer instead starts with its
 * base's counter and function table and copies a base symbol when its name is first asked for, so
 * a lookup can change the layer but not the base.
 */
#include "Macro/MacroEnvironment.h"
#include "Runtime/KStringBytes.h"
#include "Macro/SystemNativeRegistry.h"

#include <filesystem>

#include "Macro/MacroFileScanner.h"
#include "Macro/MacroLocale.h"
#include "Macro/MacroLog.h"
#include "Macro/MacroParser.h"
#include "Macro/SystemFunctions.h"
#include "Runtime/Ids.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/Messages.h"

// A prototype that failed to parse is reported through ReportError while the object is still under
// construction, so this class's own ReportError runs, not an override in a derived class.
CMacroEnvironment::CMacroEnvironment(CEntityDatabase* database) : database_(database) { InstallSystemFunctions(); }

CMacroEnvironment::CMacroEnvironment(CEntityDatabase* database, std::shared_ptr<const CMacroEnvironment> base)
    : database_(database), base_(std::move(base)) {
  if (!base_) {
    InstallSystemFunctions();
    return;
  }
  // Going on from the base's counter keeps numbers unique across both: over a base with 200
  // globals, the layer's first new name gets 201.
  globalCount_ = base_->globalCount_;
  // The base's function objects: nothing runs them differently from one program to another.
  functions_ = base_->functions_;
  // The copied declarations share their declarators with the base. These and the shared functions
  // refer to the base's symbols, which base_ keeps alive.
  globalDeclarations_ = base_->globalDeclarations_;
  // Copied as optionals: a path or size the base left unset stays unset here and is still taken
  // from the kernel settings.
  searchPath_ = base_->searchPath_;
  tokenBufferSize_ = base_->tokenBufferSize_;
}

// Must not go through InstallSystemFunctions: that asks for SystemPrototypes(), the very static
// object being built here.
CMacroEnvironment::CMacroEnvironment(PrototypeSet) : database_(nullptr) { ParseSystemPrototypes(); }

const CMacroEnvironment& CMacroEnvironment::SystemPrototypes() {
  // Built on first use under the language's thread-safe static initialisation; never changed afterwards.
  static const CMacroEnvironment prototypes{PrototypeSet{}};
  return prototypes;
}

CString CMacroEnvironment::GetSearchPath() const {
  return searchPath_ ? *searchPath_ : KernelSettings::Get().GetMacroSearchPath();
}

int CMacroEnvironment::GetTokenBufferSize() const {
  return tokenBufferSize_ ? *tokenBufferSize_ : KernelSettings::Get().GetTokenBufferSize();
}

CMacroEnvironment::~CMacroEnvironment() {
  // Global initialisers and function bodies refer to symbols of the tables: release them first.
  globalDeclarations_.clear();
  functions_.clear();
}

void CMacroEnvironment::ReportWarning(const CString& text) { LogWarning(text, nullptr, 0); }

void CMacroEnvironment::ReportError(const CString& text) { LogError(text, nullptr, 0); }

void CMacroEnvironment::LogWarning(const CString& text, const CString* sourceName, int line) {
  ++diagnostics_;
  if (quiet_) return;
  MacroLogLine(MacroLogSeverity::Warning,
               FormatResourceString(MessageId::WarningFormat, sourceName ? *sourceName : CString(), line, text));
}

void CMacroEnvironment::LogError(const CString& text, const CString* sourceName, int line) {
  ++diagnostics_;
  if (quiet_) return;
  MacroLogLine(MacroLogSeverity::Warning,
               FormatResourceString(MessageId::ErrorFormat, sourceName ? *sourceName : CString(), line, text));
}

void CMacroEnvironment::LogWarningId(int messageId, const CString* sourceName, int line) {
  LogWarning(LoadResourceString(messageId), sourceName, line);
}

void CMacroEnvironment::LogErrorId(int messageId, const CString* sourceName, int line) {
  LogError(LoadResourceString(messageId), sourceName, line);
}

// The copy carries number, type and kind, so the layer's symbol leads to the same slot of
// functions_ as the base's. Null means that neither table has the name.
CMacroSymbol* CMacroEnvironment::FindGlobal(const CString& name) {
  if (CMacroSymbol* own = globals_.Find(name)) return own;
  const CMacroSymbol* shared = base_ ? base_->globals_.Find(name) : nullptr;
  if (!shared) return nullptr;
  CMacroSymbol* own = globals_.Create(name, shared->GetNumber());
  own->SetType(shared->GetType());
  own->SetKind(shared->GetKind());
  return own;
}

// Numbers start at 1 and are not given back, even by RemoveFunction. That leaves 0 free to mean no
// function in FunctionAt.
CMacroSymbol* CMacroEnvironment::CreateGlobal(const CString& name) {
  if (CMacroSymbol* found = FindGlobal(name)) return found;
  CMacroSymbol* symbol = globals_.Create(name, globalCount_ + 1);
  ++globalCount_;
  return symbol;
}

// The returned address stays good for the life of the environment, because a deque does not move
// its elements when one is added at the end. A vector would break the pointers handed out earlier.
const CString* CMacroEnvironment::InternSourceName(const CString& name) {
  for (const CString& stored : sourceNames_)
    if (stored == name) return &stored;
  sourceNames_.push_back(name);
  return &sourceNames_.back();
}

bool CMacroEnvironment::DeclareFunction(const CMacroType& type, CMacroSymbol* symbol, CMacroSymbolTablePtr scope,
                                        CMacroParameterList parameters) {
  // A negative number becomes a huge index here, but the test below refuses numbers up to 0 before
  // the index is used.
  const auto number = static_cast<std::size_t>(symbol->GetNumber());
  // A second declaration of a function's name keeps the first one untouched, its return type included.
  if (symbol->GetNumber() <= 0 || (number < functions_.size() && functions_[number])) return false;
  symbol->SetType(type);
  std::shared_ptr<CMacroFunction> function;
  if (systemMode_) {
    symbol->SetKind(CMacroSymbol::Function);
    function = std::make_shared<CMacroSystemFunction>(symbol, std::move(scope), std::move(parameters), pendingNative_,
                                                      pendingMatcher_);
    // Cleared at once so that a routine and matcher serve one declaration and cannot pass to the
    // next.
    pendingNative_ = nullptr;
    pendingMatcher_ = nullptr;
  } else {
    symbol->SetKind(CMacroSymbol::FunctionPrototype);
    function = std::make_shared<CMacroFunction>(symbol, std::move(scope), std::move(parameters));
  }
  // Variables take numbers from the same counter, so the table has empty slots: with 5 entries,
  // declaring number 7 grows it to 8 and leaves 5 and 6 null. Readers must expect null.
  if (functions_.size() <= number) functions_.resize(number + 1);
  functions_[number] = std::move(function);
  functionNames_[symbol->GetName()] = symbol->GetNumber();
  return true;
}

// The symbol's kind decides the path: an unknown name is declared and given its body in one go, a
// prototype is completed, and whatever else bears the name is a redefinition.
bool CMacroEnvironment::DefineFunction(const CMacroType& type, CMacroSymbol* symbol, CMacroSymbolTablePtr scope,
                                       CMacroParameterList parameters, std::unique_ptr<CMacroNodeList> body) {
  switch (symbol->GetKind()) {
    case CMacroSymbol::Undeclared: {
      symbol->SetType(type);
      if (!DeclareFunction(type, symbol, std::move(scope), std::move(parameters))) return false;
      // DeclareFunction has just marked the symbol as a prototype; without this a second
      // definition would be taken for the completion of that prototype.
      symbol->SetKind(CMacroSymbol::Function);
      CMacroFunction& function = *functions_[static_cast<std::size_t>(symbol->GetNumber())];
      function.SetBody(std::move(body));
      function.Check(*this);
      return true;
    }
    case CMacroSymbol::FunctionPrototype: {
      const auto number = static_cast<std::size_t>(symbol->GetNumber());
      if (!FunctionAt(symbol->GetNumber())) return false;
      // A prototype of the base is defined by an object of the layer's own.
      if (base_ && number < base_->functions_.size() && functions_[number] == base_->functions_[number])
        functions_[number] = std::make_shared<CMacroFunction>(symbol, functions_[number]->GetScope(),
                                                              functions_[number]->GetParameters());
      CMacroFunction* function = functions_[number].get();
      // A mismatch is reported but does not stop the definition, whose scope and parameters
      // replace the prototype's. The comparison has to come before the parameters are moved away
      // below.
      if (!(type == symbol->GetType()) || !function->SameParameters(parameters))
        ReportError(FormatResourceString(MessageId::PrototypeMismatch, symbol->GetName()));
      symbol->SetKind(CMacroSymbol::Function);
      function->SetScopeAndParameters(std::move(scope), std::move(parameters));
      function->SetBody(std::move(body));
      return function->Check(*this);
    }
    default:
      ReportError(RedefinitionText(symbol->GetName()));
      return false;
  }
}

// In a layer, FindGlobal yields the layer's own symbol and the reset drops the layer's own
// reference, so the base keeps its function. The symbol stays in the table as undeclared, and a
// later definition of the name reuses its number.
bool CMacroEnvironment::RemoveFunction(const CString& name) {
  CMacroSymbol* symbol = FindGlobal(name);
  if (!symbol || (symbol->GetKind() != CMacroSymbol::FunctionPrototype && symbol->GetKind() != CMacroSymbol::Function)) return false;
  const auto number = static_cast<std::size_t>(symbol->GetNumber());
  const bool found = number < functions_.size() && functions_[number];
  if (found) functions_[number].reset();
  functionNames_.erase(name);
  symbol->SetKind(CMacroSymbol::Undeclared);
  symbol->SetType(CMacroType());
  return found;
}

// A base name is turned into a number and looked up in this environment's table, not the base's,
// so a function the layer has redefined or removed is seen as the layer left it.
CMacroFunctionHandle CMacroEnvironment::FindFunctionByName(const CString& name) const {
  const auto found = functionNames_.find(name);
  if (found != functionNames_.end()) return FindFunctionByNumber(found->second);
  if (!base_) return {};
  // A function of the base that the layer removed has no object here any more.
  const auto shared = base_->functionNames_.find(name);
  if (shared == base_->functionNames_.end()) return {};
  CMacroFunctionHandle handle = FindFunctionByNumber(shared->second);
  return handle.function ? handle : CMacroFunctionHandle();
}

bool CMacroEnvironment::IsSystemFunctionName(const CString& name) const {
  const CMacroFunctionHandle handle = FindFunctionByName(name);
  return handle && handle.function->IsSystemFunction();
}

CString CMacroEnvironment::RedefinitionText(const CString& name) const {
  return FormatResourceString(IsSystemFunctionName(name) ? MessageId::ReservedName : MessageId::Redefinition, name);
}

// The index is filled in even when the slot is empty or out of range, so callers have to look at
// the function member.
CMacroFunctionHandle CMacroEnvironment::FindFunctionByNumber(int number) const {
  CMacroFunctionHandle handle;
  handle.index = number;
  if (number > 0 && static_cast<std::size_t>(number) < functions_.size()) handle.function = functions_[static_cast<std::size_t>(number)];
  return handle;
}

bool CMacroEnvironment::CompileFile(const CString& path) {
  CMacroFileScanner scanner(GetTokenBufferSize());
  scanner.SetEnvironment(this);
  if (!scanner.Open(path)) {
    ReportError(FormatResourceString(MessageId::FailedToOpenMacro, path));
    return false;
  }
  CMacroParser parser(kFileParserDepth);
  // The result is kept instead of returned at once: a parse that stops early can leave files open
  // on the scanner, and they are closed first.
  const bool passed = parser.Parse(&scanner) == 0;
  while (scanner.HasOpenFile()) scanner.CloseFile();
  return passed;
}

bool CMacroEnvironment::CompileText(const CString& text) {
  CMacroStringScanner scanner(GetTokenBufferSize());
  scanner.SetEnvironment(this);
  scanner.SetText(ToUtf8KeepingBytes(text));
  CMacroParser parser(kTextParserDepth);
  return parser.Parse(&scanner) == 0;
}

void CMacroEnvironment::ParseSystemPrototypes() {
  CMacroStringScanner scanner(GetTokenBufferSize());
  scanner.SetEnvironment(this);
  CMacroParser parser(kTextParserDepth);
  // In this mode DeclareFunction makes system functions and takes the pending routine and matcher,
  // which therefore have to be set before each parse.
  systemMode_ = true;
  for (const SystemFunctionEntry& entry : SystemFunctionTable()) {
    scanner.SetText(CString(entry.prototype).ToUtf8());
    pendingNative_ = entry.native;
    pendingMatcher_ = entry.matcher;
    // A text that fails does not stop the others. It is remembered so that each environment
    // installed from this set can report it.
    if (parser.Parse(&scanner) != 0) failedPrototypes_.emplace_back(entry.prototype);
    scanner.Reset();
  }
  pendingNative_ = nullptr;
  pendingMatcher_ = nullptr;
  systemMode_ = false;
}

bool CMacroEnvironment::InstallSystemFunctions() {
  const CMacroEnvironment& prototypes = SystemPrototypes();
  // The same names under the same numbers as in the prototype set, so that system functions keep the first
  // global numbers in table order.
  std::vector<const CMacroSymbol*> byNumber(static_cast<std::size_t>(prototypes.globalCount_) + 1, nullptr);
  prototypes.globals_.ForEach([&byNumber](const CMacroSymbol& symbol) {
    byNumber[static_cast<std::size_t>(symbol.GetNumber())] = &symbol;
  });
  // CreateGlobal numbers without gaps, so each slot from 1 up holds a symbol. Creating them in
  // this order gives a fresh environment the same numbers.
  for (std::size_t number = 1; number < byNumber.size(); ++number) {
    const CMacroSymbol* shared = byNumber[number];
    CMacroSymbol* own = CreateGlobal(shared->GetName());
    own->SetType(shared->GetType());
    own->SetKind(shared->GetKind());
    const auto* declared = dynamic_cast<const CMacroSystemFunction*>(prototypes.FunctionAt(shared->GetNumber()));
    // Symbols that are not system functions get no function object. Nor does one whose number came
    // out different, since its slot would then belong to another symbol.
    if (!declared || own->GetNumber() != shared->GetNumber()) continue;
    // Routines of higher areas are bound by name where the table has none of its own; they register while the
    // kernel starts, possibly after the prototype set was built.
    const MacroNativeFunction native = declared->GetNative() ? declared->GetNative() : FindSystemNative(own->GetName().str());
    if (functions_.size() <= number) functions_.resize(number + 1);
    // A function object of its own, because the routine found by name may differ from what the
    // shared set holds.
    functions_[number] = std::make_shared<CMacroSystemFunction>(own, declared->GetScope(), declared->GetParameters(), native,
                                                                declared->GetMatcher());
    functionNames_[own->GetName()] = own->GetNumber();
  }
  for (const CString& prototype : prototypes.failedPrototypes_)
    ReportError(FormatResourceString(MessageId::PrototypeFailed, prototype));
  return prototypes.failedPrototypes_.empty();
}

CString QuoteMacroString(const CString& text) {
  CString quoted(u"\"");
  // Works on single UTF-16 units: the escaped ones are all ASCII, so surrogate pairs pass through
  // whole. The text a"b\c becomes "a\"b\\c".
  for (char16_t unit : text.str()) {
    switch (unit) {
      case u'\\': quoted += u"\\\\"; break;
      case u'"': quoted += u"\\\""; break;
      case u'\n': quoted += u"\\n"; break;
      case u'\r': quoted += u"\\r"; break;
      case u'\t': quoted += u"\\t"; break;
      default: quoted += unit;
    }
  }
  quoted += u'"';
  return quoted;
}

bool FindMacroFile(const CString& pattern, CString& name, const CString& searchPath) {
  std::vector<CString> candidates;
  for (const CString& language : UserLanguageAbbreviations()) candidates.push_back(Format(pattern.str(), language));
  // The name without a language comes last, as the fallback. It also means the list is not empty
  // when the message below takes its last entry.
  candidates.push_back(Format(pattern.str(), u""));
  for (const CString& candidate : candidates) {
    CString path = CMacroFileScanner::SearchFile(candidate, searchPath, u".mco");
    // When the search finds nothing, the candidate itself is tried as a path, so absolute names
    // and names relative to the working directory work too.
    if (path.IsEmpty()) path = candidate;
    std::error_code error;
    // With the error code overload, a file system error counts as not found instead of throwing.
    // The caller's name is written on success alone.
    if (std::filesystem::is_regular_file(ToUtf8KeepingBytes(path), error)) {
      name = path;
      return true;
    }
  }
  // The kernel is headless: no file dialog is offered, which is its cancel answer.
  MacroLogLine(MacroLogSeverity::Warning, FormatResourceString(MessageId::MacroFileWasNotFound, candidates.back()));
  return false;
}
