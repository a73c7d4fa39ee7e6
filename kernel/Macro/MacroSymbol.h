#pragma once
// Symbols of macro programs and the name-ordered tables (scopes) that own them.

#include <map>
#include <memory>
#include <vector>

#include "Macro/MacroType.h"
#include "Runtime/KString.h"

class CMacroSymbol {
public:
  enum Kind : int { Undeclared = 0, LocalVariable = 1, Parameter = 2, GlobalVariable = 3, FunctionPrototype = 4, Function = 5 };

  CMacroSymbol(CString name, int number, int kind = Undeclared) : name_(std::move(name)), number_(number), kind_(kind) {}

  const CString& GetName() const { return name_; }
  // Globals are numbered 1, 2, 3, ... in order of creation; symbols of scopes have 0.
  int GetNumber() const { return number_; }
  const CMacroType& GetType() const { return type_; }
  void SetType(const CMacroType& type) { type_ = type; }
  int GetKind() const { return kind_; }
  void SetKind(int kind) { kind_ = kind; }
  bool IsVariable() const { return kind_ >= LocalVariable && kind_ <= GlobalVariable; }
  // Where the name was first written, so that a name never declared can be shown there.
  void NoteUse(const CString* source, int line) {
    if (useSource_ || useLine_) return;
    useSource_ = source;
    useLine_ = line;
  }
  const CString* UseSource() const { return useSource_; }
  int UseLine() const { return useLine_; }

private:
  CString name_;
  int number_;
  CMacroType type_;
  int kind_;
  const CString* useSource_ = nullptr;
  int useLine_ = 0;
};

// An ordered map from name (code-unit order, case-sensitive) to symbol; scopes are shared by the scanner, the
// functions and the block nodes that hold them.
class CMacroSymbolTable {
public:
  CMacroSymbol* Find(const CString& name) const;
  // A new symbol of kind 0, or none when the name is present.
  CMacroSymbol* Create(const CString& name, int number);

  // Name order.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const auto& [name, symbol] : symbols_) visit(*symbol);
  }
  std::size_t size() const { return symbols_.size(); }

private:
  std::map<CString, std::unique_ptr<CMacroSymbol>> symbols_;
};

using CMacroSymbolTablePtr = std::shared_ptr<CMacroSymbolTable>;
using CMacroParameterList = std::vector<CMacroSymbol*>;
