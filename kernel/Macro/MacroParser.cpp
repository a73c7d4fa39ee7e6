/*
 * Turns the scanner's tokens into syntax trees by recursive descent with one token of lookahead,
 * and passes finished declarations to the environment one at a time. Peek reads a token and Shift
 * consumes it. Shift and Reduce together keep depth_, so a production must end with a Reduce that
 * matches the symbols it took. Identifiers arrive from the scanner already resolved to symbols, so
 * a scope or the global lookup switch has to change before the next name is read. Errors that end
 * the parse are thrown as Failure and caught in Parse or ParseSingleExpression.
 */
#include "Macro/MacroParser.h"

#include <type_traits>

#include <algorithm>

#include "Macro/MacroEnvironment.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

using namespace MacroToken;

// The second value is a flag word: Singlet marks a single value, 0 a list and Sorted a set, so
// IntSet is an Int list with the Sorted flag. ParseType adds the flags of the written qualifiers
// afterwards.
CMacroType KeywordType(int token) {
  constexpr int S = CMacroType::Singlet;
  switch (token) {
    case Void: return {CMacroType::Void, S};
    case Bool: return {CMacroType::Bool, S};
    case Int: return {CMacroType::Int, S};
    case Real: return {CMacroType::Real, S};
    case Entity: return {CMacroType::Entity, S};
    case String: return {CMacroType::String, S};
    case Point: return {CMacroType::Point, S};
    case IntList: return {CMacroType::Int, 0};
    case RealList: return {CMacroType::Real, 0};
    case EntityList: return {CMacroType::Entity, 0};
    case StringList: return {CMacroType::String, 0};
    case PointList: return {CMacroType::Point, 0};
    case IntSet: return {CMacroType::Int, CMacroType::Sorted};
    case RealSet: return {CMacroType::Real, CMacroType::Sorted};
    case EntitySet: return {CMacroType::Entity, CMacroType::Sorted};
    case StringSet: return {CMacroType::String, CMacroType::Sorted};
    default: return {};
  }
}

// Binding strength of the binary operators, loosest first; 0 for tokens that are none.
int OperatorLevel(int token) {
  switch (token) {
    case '?': return 1;
    case Or: return 2;
    case And: return 3;
    case Equal: case NotEqual: case '<': case '>': case LessEqual: case GreaterEqual: return 4;
    case '+': case '-': return 5;
    case '*': case '/': case '%': return 6;
    default: return 0;
  }
}

// Gives the element type of a typed list opener. 0 means the token opens no list, and ParseOperand
// tests for that, so no base type returned here may itself be 0.
int ListOpenerBase(int token) {
  switch (token) {
    case IntListOpener: return CMacroType::Int;
    case RealListOpener: return CMacroType::Real;
    case EntityListOpener: return CMacroType::Entity;
    case StringListOpener: return CMacroType::String;
    case PointListOpener: return CMacroType::Point;
    default: return 0;
  }
}

}  // namespace

// The range test needs the type keywords from Void to StringSet to stay contiguous in the token
// numbering; ParseType and KeywordType depend on the same order.
bool CMacroParser::IsTypeStart(int token) {
  return token == Const || token == MacroToken::Sorted || token == Unsorted || (token >= Void && token <= StringSet);
}

// Clears what an earlier parse may have left behind, such as scopes still open when a Failure was
// thrown or a token that was read but not consumed. Both entry points call it before the first
// Peek.
void CMacroParser::Start(Macro_scan* scanner) {
  scanner_ = scanner;
  scanner_->DropScopes();
  scanner_->SetGlobalLookup(true);
  depth_ = 0;
  openBrackets_ = 0;
  haveLookahead_ = false;
}

// A result of 0 means the input was read to its end, not that nothing was reported: a repeated
// parameter name or a global that fails its check lets the parse go on. What was registered before
// a failure stays registered.
int CMacroParser::Parse(Macro_scan* scanner) {
  if (!scanner) return -1;
  Start(scanner);
  try {
    ParseProgram();
    return 0;
  } catch (const Failure&) {
    // ParseParameters turns global lookup off while it reads names, and a failure there skips its
    // own reset.
    scanner_->SetGlobalLookup(true);
    return 1;
  }
}

int CMacroParser::ParseSingleExpression(Macro_scan* scanner, int terminator, CMacroNodePtr* expression) {
  if (!scanner) return -1;
  Start(scanner);
  try {
    // Stands for an empty production in front of the expression, so one place is taken before the
    // first operand. With a limit of 1024, a name in 1021 nested parentheses just fits: 1 + 1021 +
    // 1 for the name + 1 for the first closing parenthesis.
    Reduce(0);
    CMacroNodePtr tree = ParseExpression(1);
    if (terminator != End) Expect(terminator);
    if (Peek() != End) SyntaxError();
    // Reached only when nothing follows the expression, so on failure the caller's pointer is left
    // as it was.
    if (expression) *expression = std::move(tree);
    return 0;
  } catch (const Failure&) {
    return 1;
  }
}

// Reads at most one token ahead and returns the same one until Shift consumes it. The token is
// resolved under the scopes in force at the first call, so calling Peek earlier than needed can
// change which symbol a name gets.
int CMacroParser::Peek() {
  if (!haveLookahead_) {
    int token = scanner_->NextToken();
    if (token == Overflow) throw Failure{};
    // Tested after Overflow, so that a negative code counts as the end of input only when it is
    // not that failure.
    if (token < 0) token = End;
    lookahead_ = token;
    haveLookahead_ = true;
    const MacroTokenValue& value = scanner_->Value();
    // Only the field that belongs to the token's kind is copied. The others keep values of earlier
    // tokens and must not be read.
    switch (token) {
      case Identifier: lookaheadValue_.symbol = value.symbol; break;
      case IntLiteral: lookaheadValue_.intValue = value.intValue; break;
      case RealLiteral: lookaheadValue_.realValue = value.realValue; break;
      case BoolLiteral: lookaheadValue_.boolValue = value.boolValue; break;
      case StringLiteral: lookaheadValue_.text = value.text; break;
      default: break;
    }
    lookaheadValue_.line = value.line;
    lookaheadValue_.column = value.column;
  }
  return lookahead_;
}

// The limit itself is allowed: with 150, the 150th symbol fits and the 151st fails.
void CMacroParser::Push() {
  // The state stack holds one state per grammar symbol plus the start state, N + 1 in all. Only nesting fills
  // it, so the report says so and gives the limit.
  if (++depth_ > stackDepth_) {
    const CString unit(stackDepth_ == CMacroEnvironment::kFileParserDepth ? u"a macro file" : u"a formula or macro text");
    scanner_->ReportError(FormatResourceString(MessageId::NestedTooDeeply, openBrackets_, unit, stackDepth_));
    throw Failure{};
  }
}

// Moves the lookahead's value to shiftedValue_, where it stays until the next Shift; Peek doesn't
// disturb it. No new token is read here, which lets callers push or pop a scope right after a
// Shift and still have it apply to the next token.
void CMacroParser::Shift() {
  const int token = Peek();
  if (token == '(' || token == '[' || token == '{' || (token >= IntListOpener && token <= PointListOpener)) ++openBrackets_;
  if (token == ')' || token == ']' || token == '}') --openBrackets_;
  std::swap(shiftedValue_, lookaheadValue_);
  haveLookahead_ = false;
  Push();
}

// Replaces the last `length` symbols by one. Reduce(3) lowers the depth by two, Reduce(1) leaves
// it unchanged, and Reduce(0), an empty production, raises it by one and is the only form that can
// hit the limit.
void CMacroParser::Reduce(int length) {
  depth_ -= length;
  Push();
}

void CMacroParser::Expect(int token) {
  if (Peek() != token) SyntaxError();
  Shift();
}

CMacroSymbol* CMacroParser::ShiftIdentifier() {
  if (Peek() != Identifier) SyntaxError();
  Shift();
  return shiftedValue_.symbol;
}

// Every syntax error gives the same message. The throw unwinds all nested productions, and the
// trees built so far are freed by their unique pointers.
void CMacroParser::SyntaxError() {
  ReportErrorId(ToInt(MessageId::SyntaxError4001));
  throw Failure{};
}

// Places the node at the scanner's current position, which may already have moved on to the
// lookahead. For a variable node the arguments are symbols, and each one also records the use.
template <typename Node, typename... Args>
std::unique_ptr<Node> CMacroParser::Make(Args&&... args) {
  auto node = std::make_unique<Node>(std::forward<Args>(args)...);
  node->SetPosition(GetSourceName(), GetLine(), GetColumn());
  if constexpr (std::is_same_v<Node, CMacroVariableNode>) (args->NoteUse(GetSourceName(), GetLine()), ...);
  return node;
}

// Takes a position saved earlier, for nodes that are built only after more tokens have been read,
// such as a call placed at its name rather than at its closing parenthesis.
template <typename Node, typename... Args>
std::unique_ptr<Node> CMacroParser::MakeAt(Place place, Args&&... args) {
  auto node = std::make_unique<Node>(std::forward<Args>(args)...);
  node->SetPosition(GetSourceName(), place.line, place.column);
  if constexpr (std::is_same_v<Node, CMacroVariableNode>) (args->NoteUse(GetSourceName(), place.line), ...);
  return node;
}

// Bounds the tree separately from the stack: in a + a + a the depth falls back after every
// operator while the tree gains a level. A tallest child of 1999 is accepted and gives 2000; a
// child of 2000 fails.
void CMacroParser::SetHeight(CMacroNode& node, int childHeight) {
  if (childHeight + 1 > kMaxExpressionHeight) {
    scanner_->ReportError(FormatResourceString(MessageId::ExpressionTooDeep, kMaxExpressionHeight));
    throw Failure{};
  }
  node.SetHeight(childHeight + 1);
}

namespace {

int TallestOf(const CMacroNodeList& nodes) {
  int height = 0;
  for (const auto& node : nodes) height = std::max(height, node->GetHeight());
  return height;
}

}  // namespace

// ---- grammar actions

bool CMacroParser::DeclareLocals(CMacroNodeList& declarators, const CMacroType& type) {
  for (auto& node : declarators) node->DeclareLocal(type);
  return true;
}

// Each declarator is declared and checked before the next, so in `int a, b = a;` a is declared by
// the time b is checked. Verdicts are added in list order, and without an environment each one is
// false.
bool CMacroParser::DeclareGlobals(CMacroNodeList& declarators, const CMacroType& type, std::vector<bool>* checked) {
  for (auto& node : declarators) {
    node->DeclareGlobal(type);
    const bool passed = GetEnvironment() && node->Check(*GetEnvironment(), type);
    if (checked) checked->push_back(passed);
  }
  return true;
}

CString CMacroParser::RedefinitionText(const CMacroSymbol& symbol) const {
  if (const CMacroEnvironment* environment = GetEnvironment()) return environment->RedefinitionText(symbol.GetName());
  return FormatResourceString(MessageId::Redefinition, symbol.GetName());
}

// A symbol that already has a type is reported but keeps it, and the parse goes on. In `(int a,
// real a)` a stays Int.
void CMacroParser::DeclareParameter(CMacroSymbol* symbol, const CMacroType& type) {
  if (symbol->GetType().GetBase() != CMacroType::Unknown) {
    scanner_->ReportError(RedefinitionText(*symbol));
    return;
  }
  symbol->SetType(type);
}

// Reports a redefinition without stopping. The scope opened by ParseParameters is popped in either
// case, to keep the scanner's scopes balanced.
void CMacroParser::DeclarePrototype(const CMacroType& type, CMacroSymbol* symbol, CMacroParameterList parameters) {
  if (symbol->GetKind() != CMacroSymbol::Undeclared)
    scanner_->ReportError(RedefinitionText(*symbol));
  CMacroSymbolTablePtr scope = scanner_->PopScope();
  if (GetEnvironment()) GetEnvironment()->DeclareFunction(type, symbol, std::move(scope), std::move(parameters));
}

// Accepts a name that is undeclared or has only a prototype. The scope is popped before the test,
// so a refused definition leaves none open. Without an environment the result is false, which
// makes ParseProgram fail.
bool CMacroParser::DefineFunction(const CMacroType& type, CMacroSymbol* symbol, std::unique_ptr<CMacroNodeList> body,
                                  CMacroParameterList parameters) {
  const int kind = symbol->GetKind();
  CMacroSymbolTablePtr scope = scanner_->PopScope();
  // Said here with its place; the environment would say it again with none.
  if (kind != CMacroSymbol::Undeclared && kind != CMacroSymbol::FunctionPrototype) {
    scanner_->ReportError(RedefinitionText(*symbol));
    return false;
  }
  if (!GetEnvironment()) return false;
  return GetEnvironment()->DefineFunction(type, symbol, std::move(scope), std::move(parameters), std::move(body));
}

// ---- productions

void CMacroParser::ParseProgram() {
  Reduce(0);
  for (;;) {
    if (Peek() == End) return;
    if (!IsTypeStart(Peek())) SyntaxError();
    const CMacroType type = ParseType();
    CMacroSymbol* name = ShiftIdentifier();
    if (Peek() == '(') {
      Shift();
      CMacroParameterList parameters = ParseParameters();
      Expect(')');
      if (Peek() == ';') {
        Reduce(5);
        // The ';' has been peeked but nothing after it, so the parameter scope is gone before the
        // next declaration's first token is read.
        DeclarePrototype(type, name, std::move(parameters));
        Shift();
        Reduce(2);
        Reduce(2);
      } else if (Peek() == '{') {
        auto body = ParseFunctionBody();
        Reduce(6);
        if (!DefineFunction(type, name, std::move(body), std::move(parameters))) throw Failure{};
        Reduce(2);
      } else {
        SyntaxError();
      }
      continue;
    }
    std::shared_ptr<CMacroNodeList> declarators = ParseDeclarators(name);
    Expect(';');
    Reduce(3);
    CMacroGlobalDeclaration declaration;
    // The result is not tested: a global that fails its check is still handed to the environment,
    // with its verdict in `checked`.
    DeclareGlobals(*declarators, type, &declaration.checked);
    declaration.declarators = std::move(declarators);
    if (GetEnvironment()) GetEnvironment()->AddGlobalDeclaration(std::move(declaration));
    Reduce(2);
  }
}

// Qualifiers must come in order, Const before Sorted or Unsorted. A missing one still counts as an
// empty symbol, so three symbols are always reduced to one type. Unsorted is accepted but sets no
// flag.
CMacroType CMacroParser::ParseType() {
  int flags = 0;
  if (Peek() == Const) {
    Shift();
    Reduce(1);
    flags |= CMacroType::Const;
  } else {
    Reduce(0);
  }
  if (Peek() == MacroToken::Sorted || Peek() == Unsorted) {
    if (Peek() == MacroToken::Sorted) flags |= CMacroType::Sorted;
    Shift();
    Reduce(1);
  } else {
    Reduce(0);
  }
  const int keyword = Peek();
  if (keyword < Void || keyword > StringSet) SyntaxError();
  Shift();
  Reduce(1);
  Reduce(3);
  return KeywordType(keyword).WithFlags(flags);
}

// Opens the function's scope even for an empty list, because DeclarePrototype and DefineFunction
// each pop one.
CMacroParameterList CMacroParser::ParseParameters() {
  if (Peek() == ')') {
    Reduce(0);
    scanner_->PushScope();
    return {};
  }
  if (!IsTypeStart(Peek())) SyntaxError();
  Reduce(0);
  // The token already peeked is a type keyword, so no parameter name has been resolved yet. Both
  // calls have to come before ParseParameter reads the first one.
  scanner_->PushScope();
  scanner_->SetGlobalLookup(false);
  CMacroParameterList parameters;
  ParseParameter(parameters);
  Reduce(1);
  while (Peek() == ',') {
    Shift();
    ParseParameter(parameters);
    Reduce(3);
  }
  Reduce(2);
  scanner_->SetGlobalLookup(true);
  return parameters;
}

void CMacroParser::ParseParameter(CMacroParameterList& parameters) {
  CMacroType type = ParseType();
  CMacroSymbol* symbol;
  if (Peek() == Ampersand) {
    Shift();
    type.AddFlags(CMacroType::Reference);
    symbol = ShiftIdentifier();
    Reduce(3);
  } else {
    symbol = ShiftIdentifier();
    Reduce(2);
  }
  DeclareParameter(symbol, type);
  symbol->SetKind(CMacroSymbol::Parameter);
  parameters.push_back(symbol);
}

// Checks the following token first, so a malformed declaration gives a syntax error rather than a
// redefinition. Types are assigned only once the whole list has been read, so the test below finds
// names typed by earlier declarations.
CMacroNodePtr CMacroParser::DeclaredName(CMacroSymbol* symbol) {
  const int next = Peek();
  if (next != ',' && next != '=' && next != ';') SyntaxError();
  Reduce(1);
  auto node = Make<CMacroVariableNode>(symbol);
  if (symbol->GetType().GetBase() != CMacroType::Unknown) {
    scanner_->ReportError(RedefinitionText(*symbol));
    node->MarkRedefinitionReported();
  }
  return node;
}

// Only the last declarator can have an initialiser, since the list ends after it: `int a, b = 1;`
// parses, while `int a = 1, b;` fails at the comma when the caller expects ';'. `plain` is true
// once the list has an entry, so later entries reduce list, comma and name (3) instead of a name
// alone (1).
std::unique_ptr<CMacroNodeList> CMacroParser::ParseDeclarators(CMacroSymbol* first) {
  auto list = std::make_unique<CMacroNodeList>();
  CMacroNodePtr name = DeclaredName(first);
  bool plain = false;
  for (;;) {
    if (Peek() == ',') {
      Reduce(plain ? 3 : 1);
      list->push_back(std::move(name));
      plain = true;
      Shift();
      name = DeclaredName(ShiftIdentifier());
      continue;
    }
    CMacroNodePtr declarator;
    if (Peek() == '=') {
      Shift();
      CMacroNodePtr value = ParseExpression(1);
      Reduce(3);
      auto initialiser = Make<CMacroAssignmentNode>(std::move(name), std::move(value));
      initialiser->MarkInitialiser();
      declarator = std::move(initialiser);
    } else {
      Reduce(1);
      declarator = std::move(name);
    }
    Reduce(plain ? 3 : 1);
    list->push_back(std::move(declarator));
    return list;
  }
}

// Pushes no scope of its own: the outermost locals share the scope that ParseParameters opened for
// the parameters.
std::unique_ptr<CMacroNodeList> CMacroParser::ParseFunctionBody() {
  Expect('{');
  auto body = std::make_unique<CMacroNodeList>(ParseStatementsOption());
  Expect('}');
  Reduce(3);
  return body;
}

CMacroNodeList CMacroParser::ParseStatementsOption() {
  CMacroNodeList statements;
  if (Peek() == '}') {
    Reduce(0);
    return statements;
  }
  statements.push_back(ParseStatement());
  Reduce(1);
  // Cannot run on at the end of input, because ParseStatement rejects End with a syntax error.
  while (Peek() != '}') {
    statements.push_back(ParseStatement());
    Reduce(2);
  }
  Reduce(1);
  return statements;
}

// Builds one statement and leaves a net gain of one symbol on the stack. A lone ';' or an
// expression used as a statement is a syntax error.
CMacroNodePtr CMacroParser::ParseStatement() {
  const int token = Peek();
  if (IsTypeStart(token)) {
    const CMacroType type = ParseType();
    auto declarators = ParseDeclarators(ShiftIdentifier());
    Expect(';');
    Reduce(3);
    DeclareLocals(*declarators, type);
    return Make<CMacroVariableDeclarationNode>(std::move(*declarators));
  }
  switch (token) {
    case '{': {
      Reduce(0);
      // The brace is already the lookahead, so the new scope takes effect from the first token
      // inside the block. It is popped below before the token after '}' is read.
      scanner_->PushScope();
      Shift();
      CMacroNodeList statements = ParseStatementsOption();
      Expect('}');
      Reduce(4);
      CMacroSymbolTablePtr scope = scanner_->PopScope();
      return Make<CMacroBlockNode>(std::move(statements), std::move(scope));
    }
    case If: {
      Shift();
      Expect('(');
      CMacroNodePtr condition = ParseExpression(1);
      Expect(')');
      CMacroNodePtr thenStatement = ParseStatement();
      CMacroNodePtr elseStatement;
      // The innermost If still being parsed looks for Else first, so in `if (a) if (b) x = 1; else
      // x = 2;` the Else belongs to b.
      if (Peek() == Else) {
        Shift();
        elseStatement = ParseStatement();
        Reduce(7);
      } else {
        Reduce(5);
      }
      return Make<CMacroIfNode>(std::move(condition), std::move(thenStatement), std::move(elseStatement));
    }
    case While: {
      Shift();
      Expect('(');
      CMacroNodePtr condition = ParseExpression(1);
      Expect(')');
      CMacroNodePtr body = ParseStatement();
      Reduce(5);
      return Make<CMacroWhileNode>(std::move(condition), std::move(body));
    }
    case Do: {
      Shift();
      CMacroNodePtr body = ParseStatement();
      Expect(While);
      Expect('(');
      CMacroNodePtr condition = ParseExpression(1);
      Expect(')');
      Expect(';');
      Reduce(7);
      return Make<CMacroDoNode>(std::move(condition), std::move(body));
    }
    case For: {
      Shift();
      Expect('(');
      CMacroType declared;
      const bool typed = IsTypeStart(Peek());
      if (typed) declared = ParseType();
      else if (Peek() != Identifier) SyntaxError();
      CMacroSymbol* symbol = ShiftIdentifier();
      Expect(In);
      CMacroNodePtr list = ParseExpression(1);
      Expect(')');
      CMacroNodePtr body = ParseStatement();
      // Counts For, '(', the name, In, the list, ')' and the body, plus the type if one was
      // written.
      Reduce(typed ? 8 : 7);
      auto variable = Make<CMacroVariableNode>(symbol);
      // The loop variable gets its type only after the body has been parsed, and the loop pushes
      // no scope for it.
      if (typed) variable->DeclareLocal(declared);
      return Make<CMacroForNode>(std::move(variable), std::move(list), std::move(body));
    }
    case Return: {
      Shift();
      CMacroNodePtr value;
      if (Peek() == ';') Reduce(0);
      else value = ParseExpression(1);
      Expect(';');
      Reduce(3);
      return Make<CMacroReturnNode>(std::move(value));
    }
    case Identifier: {
      CMacroSymbol* symbol = ShiftIdentifier();
      // Saved now, because the next Shift overwrites shiftedValue_.
      const Place place = ShiftedPlace();
      const int next = Peek();
      if (next == '(') {
        Shift();
        CMacroNodeList arguments = ParseExpressionList(')');
        Expect(')');
        Expect(';');
        Reduce(5);
        return MakeAt<CMacroFunctionCallNode>(place, symbol, std::move(arguments));
      }
      if (next != '=' && next != PlusAssign) SyntaxError();
      Shift();
      CMacroNodePtr value = ParseExpression(1);
      Expect(';');
      Reduce(4);
      auto target = MakeAt<CMacroVariableNode>(place, symbol);
      if (next == '=') return Make<CMacroAssignmentNode>(std::move(target), std::move(value));
      return Make<CMacroDripAssignmentNode>(std::move(target), std::move(value));
    }
    default:
      SyntaxError();
  }
}

// Precedence climbing: operators looser than minimumLevel are left for the caller. In a + b * c
// the right side of '+' is parsed at level 6 and takes b * c; in a - b - c it stops at the second
// '-', of level 5, which gives (a - b) - c.
CMacroNodePtr CMacroParser::ParseExpression(int minimumLevel) {
  CMacroNodePtr left = ParseOperand();
  for (;;) {
    const int token = Peek();
    const int level = OperatorLevel(token);
    if (level == 0 || level < minimumLevel) return left;
    Shift();
    if (token == '?') {
      CMacroNodePtr ifTrue = ParseExpression(1);
      Expect(':');
      // Starting again at level 1 lets this branch take a further conditional, so a ? b : c ? d :
      // e groups as a ? b : (c ? d : e).
      CMacroNodePtr ifFalse = ParseExpression(1);
      Reduce(5);
      // Heights are read before the nodes are moved into their parent, since the pointers are null
      // afterwards. The binary, unary, call and list cases keep the same order.
      const int tallest = std::max({left->GetHeight(), ifTrue->GetHeight(), ifFalse->GetHeight()});
      left = Make<CMacroConditionalNode>(std::move(left), std::move(ifTrue), std::move(ifFalse));
      SetHeight(*left, tallest);
      continue;
    }
    CMacroNodePtr right = ParseExpression(level + 1);
    Reduce(3);
    const int tallest = std::max(left->GetHeight(), right->GetHeight());
    switch (token) {
      case '*': left = Make<CMacroMultiplyNode>(std::move(left), std::move(right)); break;
      case '/': left = Make<CMacroDivideNode>(std::move(left), std::move(right)); break;
      case '%': left = Make<CMacroModulusNode>(std::move(left), std::move(right)); break;
      case '+': left = Make<CMacroAddNode>(std::move(left), std::move(right)); break;
      case '-': left = Make<CMacroSubtractNode>(std::move(left), std::move(right)); break;
      case '<': left = Make<CMacroLessThanNode>(std::move(left), std::move(right)); break;
      case '>': left = Make<CMacroGreaterThanNode>(std::move(left), std::move(right)); break;
      case LessEqual: left = Make<CMacroLessThanEqualToNode>(std::move(left), std::move(right)); break;
      case GreaterEqual: left = Make<CMacroGreaterThanEqualToNode>(std::move(left), std::move(right)); break;
      case Equal: left = Make<CMacroEqualToNode>(std::move(left), std::move(right)); break;
      case NotEqual: left = Make<CMacroNotEqualToNode>(std::move(left), std::move(right)); break;
      case And: left = Make<CMacroAndNode>(std::move(left), std::move(right)); break;
      default: left = Make<CMacroOrNode>(std::move(left), std::move(right)); break;
    }
    SetHeight(*left, tallest);
  }
}

// Unary operators recurse here and not into ParseExpression, so they bind tighter than any binary
// one: -a * b is (-a) * b. Parentheses return the inner tree without a node of their own, so they
// use stack depth but add no height.
CMacroNodePtr CMacroParser::ParseOperand() {
  const int token = Peek();
  switch (token) {
    case '-':
    case '!': {
      Shift();
      CMacroNodePtr operand = ParseOperand();
      Reduce(2);
      const int tallest = operand->GetHeight();
      CMacroNodePtr node;
      if (token == '-') node = Make<CMacroMinusNode>(std::move(operand));
      else node = Make<CMacroNotNode>(std::move(operand));
      SetHeight(*node, tallest);
      return node;
    }
    case '(': {
      Shift();
      CMacroNodePtr inner = ParseExpression(1);
      Expect(')');
      Reduce(3);
      return inner;
    }
    case Identifier: {
      CMacroSymbol* symbol = ShiftIdentifier();
      const Place place = ShiftedPlace();
      if (Peek() == '(') {
        Shift();
        CMacroNodeList arguments = ParseExpressionList(')');
        Expect(')');
        Reduce(4);
        // With no arguments this is 0 and the call gets height 1.
        const int tallest = TallestOf(arguments);
        auto call = MakeAt<CMacroFunctionCallNode>(place, symbol, std::move(arguments));
        SetHeight(*call, tallest);
        return call;
      }
      Reduce(1);
      return MakeAt<CMacroVariableNode>(place, symbol);
    }
    case IntLiteral:
    case RealLiteral:
    case StringLiteral:
    case BoolLiteral: {
      Shift();
      Reduce(1);
      // Literals become one-element lists. shiftedValue_ still holds the literal, as Reduce reads
      // no token.
      std::unique_ptr<CMacroList> value;
      if (token == IntLiteral) {
        value = std::make_unique<CMacroList>(CMacroType::Int, false);
        value->AddInt(shiftedValue_.intValue);
      } else if (token == RealLiteral) {
        value = std::make_unique<CMacroList>(CMacroType::Real, false);
        value->AddReal(shiftedValue_.realValue);
      } else if (token == StringLiteral) {
        value = std::make_unique<CMacroList>(CMacroType::String, false);
        value->AddString(shiftedValue_.text);
      } else {
        value = std::make_unique<CMacroList>(CMacroType::Bool, false);
        value->AddBool(shiftedValue_.boolValue);
      }
      return Make<CMacroLiteralNode>(std::move(value));
    }
    default:
      break;
  }
  if (const int base = ListOpenerBase(token)) {
    Shift();
    Reduce(1);
    CMacroNodeList elements = ParseExpressionList(']');
    Expect(']');
    Reduce(3);
    const int tallest = TallestOf(elements);
    auto list = Make<CMacroLiteralListNode>(base, std::move(elements));
    SetHeight(*list, tallest);
    return list;
  }
  SyntaxError();
}

// Leaves the closing token for the caller to consume, and an empty list still counts as one
// symbol. A comma must be followed by another expression, so `f(a, )` is a syntax error.
CMacroNodeList CMacroParser::ParseExpressionList(int closing) {
  CMacroNodeList list;
  if (Peek() == closing) {
    Reduce(0);
    return list;
  }
  list.push_back(ParseExpression(1));
  Reduce(1);
  while (Peek() == ',') {
    Shift();
    list.push_back(ParseExpression(1));
    Reduce(3);
  }
  return list;
}
