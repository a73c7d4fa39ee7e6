#pragma once
// The macro parser: reads the token stream of one compilation unit, builds the syntax tree and registers
// declarations, prototypes and definitions with the environment. It descends recursively but keeps the count
// of grammar symbols that a shift-reduce parser of the same grammar would hold on its stack, so that the
// stack-depth limit (150 for files, 1024 for texts) fails exactly where such a parser overflows.

#include <memory>

#include "Macro/MacroNode.h"
#include "Macro/MacroScanner.h"

class CMacroEnvironment;

class CMacroParser {
public:
  // Left-associative chains such as a + a + ... grow a tree without growing the parser stack.
  static constexpr int kMaxExpressionHeight = 2000;

  explicit CMacroParser(int stackDepth) : stackDepth_(stackDepth) {}

  // 0 on success, 1 on failure, -1 without a scanner. The first syntax error ends the parse.
  int Parse(Macro_scan* scanner);
  // The same for an input that must hold exactly one expression, then `terminator` (a token, or End for
  // none), then nothing; `expression` receives the tree. Declarations, statements and a second expression fail.
  int ParseSingleExpression(Macro_scan* scanner, int terminator = MacroToken::End, CMacroNodePtr* expression = nullptr);

  // Services of the grammar actions.
  CMacroEnvironment* GetEnvironment() const { return scanner_->GetEnvironment(); }
  const CString* GetSourceName() const { return scanner_->GetSourceName(); }
  int GetLine() const { return scanner_->GetLine(); }
  int GetColumn() const { return scanner_->GetColumn(); }
  void ReportErrorId(int messageId) { scanner_->ReportErrorId(messageId); }
  bool DeclareLocals(CMacroNodeList& declarators, const CMacroType& type);
  // Declares and checks each declarator; `checked` receives each one's verdict.
  bool DeclareGlobals(CMacroNodeList& declarators, const CMacroType& type, std::vector<bool>* checked = nullptr);
  void DeclareParameter(CMacroSymbol* symbol, const CMacroType& type);
  void DeclarePrototype(const CMacroType& type, CMacroSymbol* symbol, CMacroParameterList parameters);
  bool DefineFunction(const CMacroType& type, CMacroSymbol* symbol, std::unique_ptr<CMacroNodeList> body,
                      CMacroParameterList parameters);

private:
  struct Failure {};

  void Start(Macro_scan* scanner);
  int Peek();
  void Shift();
  void Expect(int token);
  CMacroSymbol* ShiftIdentifier();
  void Push();
  void Reduce(int length);
  [[noreturn]] void SyntaxError();
  CString RedefinitionText(const CMacroSymbol& symbol) const;
  template <typename Node, typename... Args>
  std::unique_ptr<Node> Make(Args&&... args);
  // Where the token just shifted starts: a call or a variable is placed at its name.
  struct Place {
    int line, column;
  };
  Place ShiftedPlace() const { return {shiftedValue_.line, shiftedValue_.column}; }
  template <typename Node, typename... Args>
  std::unique_ptr<Node> MakeAt(Place place, Args&&... args);

  void ParseProgram();
  CMacroType ParseType();
  CMacroParameterList ParseParameters();
  void ParseParameter(CMacroParameterList& parameters);
  std::unique_ptr<CMacroNodeList> ParseDeclarators(CMacroSymbol* first);
  CMacroNodePtr DeclaredName(CMacroSymbol* symbol);
  std::unique_ptr<CMacroNodeList> ParseFunctionBody();
  CMacroNodeList ParseStatementsOption();
  CMacroNodePtr ParseStatement();
  CMacroNodePtr ParseExpression(int minimumLevel);
  CMacroNodePtr ParseOperand();
  CMacroNodeList ParseExpressionList(int closing);
  static bool IsTypeStart(int token);
  // Gives `node` the height of its tallest child plus one; a tree taller than the limit fails the parse.
  void SetHeight(CMacroNode& node, int childHeight);

  int stackDepth_;
  Macro_scan* scanner_ = nullptr;
  int lookahead_ = -1;
  bool haveLookahead_ = false;
  MacroTokenValue lookaheadValue_;
  MacroTokenValue shiftedValue_;
  int depth_ = 0;
  // Brackets, list openers and braces shifted and not yet closed, for the report of a nesting too deep.
  int openBrackets_ = 0;
};
