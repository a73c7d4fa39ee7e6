// Type checking of the syntax tree: static types, implicit conversions and the compile messages.

#include "Macro/MacroEnvironment.h"
#include "Macro/MacroNode.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

namespace Msg {
// Reported as a warning, so a Real to Int conversion is announced but does not fail the check.
constexpr int RealToInt = 4028;
constexpr int ConstTarget = 4034;
constexpr int RightNotSinglet = 4036;
// Also reported for the single operand of the unary and not operators, not just for the left side
// of a pair.
constexpr int LeftNotSinglet = 4037;
constexpr int InvalidExpression = 4038;
constexpr int InvalidBinary = 4039;
constexpr int RightIsList = 4041;
}  // namespace Msg

// As a conversion target this demands a singlet, so Convert refuses a numeric list given in its
// place.
const CMacroType kSingletBool(CMacroType::Bool, CMacroType::Singlet);
// Carries no singlet demand. It serves as target only where the operand has already been tested to
// be a singlet.
const CMacroType kBool(CMacroType::Bool, 0);

}  // namespace

// Walks the whole scope and does not stop at the first bad symbol, so one pass can report several.
// A scope passes when each symbol is a local variable or a parameter and has a known base type; an
// empty scope passes.
bool CheckScopeSymbols(CMacroEnvironment& environment, const CMacroSymbolTable& scope) {
  bool passed = true;
  scope.ForEach([&](const CMacroSymbol& symbol) {
    const int kind = symbol.GetKind();
    // A symbol still Undeclared here was used without a declaration and is reported as not
    // defined. One of another kind, such as a global variable, clashes with this scope and is
    // reported as a redefinition.
    if (kind != CMacroSymbol::LocalVariable && kind != CMacroSymbol::Parameter) {
      environment.LogError(
          FormatResourceString(kind == CMacroSymbol::Undeclared ? MessageId::NotDefined : MessageId::Redefinition,
                               symbol.GetName()),
          symbol.UseSource(), symbol.UseLine());
      passed = false;
    }
    if (symbol.GetType().GetBase() == CMacroType::Unknown) {
      environment.LogError(FormatResourceString(MessageId::NotDefined, symbol.GetName()), symbol.UseSource(),
                           symbol.UseLine());
      passed = false;
    }
  });
  return passed;
}

namespace {

// Checks in order and stops at the first failure, so later nodes are neither checked nor given
// conversions. Nodes are visited through the owning list, which lets a check alter them in place.
// An empty list passes.
bool CheckAll(CMacroEnvironment& environment, CMacroNodeList& nodes, const CMacroType& returnType) {
  for (auto& node : nodes)
    if (!node->Check(environment, returnType)) return false;
  return true;
}

}  // namespace

void CMacroNode::ReportError(CMacroEnvironment& environment, int messageId) const {
  environment.LogErrorId(messageId, sourceName_, line_);
}

// For text that has already been formatted with names or types; ReportError takes a bare message
// id instead. Both attach this node's own source name and line.
void CMacroNode::ReportErrorText(CMacroEnvironment& environment, const CString& text) const {
  environment.LogError(text, sourceName_, line_);
}

void CMacroNode::ReportWarning(CMacroEnvironment& environment, int messageId) const {
  environment.LogWarningId(messageId, sourceName_, line_);
}

// Decides whether the node in place can serve as target and, when the bases differ, wraps it in a
// conversion node. The caller's pointer is rewritten, so a parent must pass its own member or list
// element, not a temporary, and must read the type again afterwards. On failure the error is
// already reported and place is left as it was. The node in place must have been checked first,
// since its static type is what is judged.
bool CMacroNode::Convert(CMacroEnvironment& environment, CMacroNodePtr& place, const CMacroType& target) {
  const CMacroType from = place->GetType();
  if (from == target) return true;
  bool passed = true;
  if (from.GetBase() != target.GetBase()) {
    // Bool, Int and Real convert among each other in every direction. Any other target, such as
    // String or Point, is reached only from its own base.
    switch (target.GetBase()) {
      case CMacroType::Bool: passed = from.GetBase() == CMacroType::Int || from.GetBase() == CMacroType::Real; break;
      case CMacroType::Int:
        passed = from.GetBase() == CMacroType::Real || from.GetBase() == CMacroType::Bool;
        // Issued before the list and sorted tests, so a Real list aimed at an Int singlet yields
        // this warning and then the error.
        if (from.GetBase() == CMacroType::Real) ReportWarning(environment, Msg::RealToInt);
        break;
      case CMacroType::Real: passed = from.GetBase() == CMacroType::Int || from.GetBase() == CMacroType::Bool; break;
      default: passed = false;
    }
  }
  // A singlet may stand where a list is wanted, but a list cannot shrink to a singlet. In the same
  // one-way manner, an unsorted value cannot stand where a sorted one is required.
  if (passed && from.IsList() && target.IsSinglet()) passed = false;
  if (passed && !from.IsSorted() && target.IsSorted()) passed = false;
  if (!passed) {
    ReportErrorText(environment,
                    FormatResourceString(MessageId::CannotConvert, from.GetMessageText(), target.GetMessageText()));
    return false;
  }
  // Differences in flags alone need no node: an Int constant going to a plain Int passes
  // unchanged. Only a change of base has work to do at run time.
  if (from.GetBase() != target.GetBase()) {
    auto conversion = std::make_unique<CMacroConversionNode>(std::move(place), target);
    // The position is that of the node asking for the conversion, not that of the operand, so
    // later messages from the conversion point at the enclosing expression.
    conversion->SetPosition(GetSourceName(), GetLine());
    place = std::move(conversion);
  }
  return true;
}

// The value must not be null. Its base is read through the member because the parameter is empty
// once it has been moved from.
CMacroLiteralNode::CMacroLiteralNode(std::unique_ptr<CMacroList> value) : value_(std::move(value)) {
  type_ = CMacroType(value_->GetBase(), CMacroType::Const | CMacroType::Singlet);
}

CMacroLiteralListNode::CMacroLiteralListNode(int base, CMacroNodeList elements) : base_(base), elements_(std::move(elements)) {
  type_ = CMacroType(base, CMacroType::Const);
}

// Brings each element to the list's base, and fails at the first that cannot be. In a Real list
// written 1, 2.5 the Int 1 is wrapped in a conversion to Real, while 2.5 stays as it is. The
// list's own type was fixed at construction and is not derived from the elements.
bool CMacroLiteralListNode::Check(CMacroEnvironment& environment, const CMacroType& returnType) {
  const CMacroType element(base_, CMacroType::Const | CMacroType::Singlet);
  for (auto& node : elements_) {
    if (!node->Check(environment, returnType)) return false;
    if (!(node->GetType() == element) && !Convert(environment, node, element)) return false;
  }
  return true;
}

// Only the first declaration takes effect. A symbol that already has a kind keeps that kind and
// its type, and the result is true all the same, so the return value does not tell whether
// anything was declared.
bool CMacroVariableNode::DeclareLocal(const CMacroType& type) {
  if (symbol_->GetKind() == CMacroSymbol::Undeclared) {
    symbol_->SetKind(CMacroSymbol::LocalVariable);
    symbol_->SetType(type);
    SetType(type);
  }
  return true;
}

bool CMacroVariableNode::DeclareGlobal(const CMacroType& type) {
  if (symbol_->GetKind() == CMacroSymbol::Undeclared) {
    symbol_->SetKind(CMacroSymbol::GlobalVariable);
    symbol_->SetType(type);
    SetType(type);
  }
  return true;
}

bool CMacroVariableNode::Check(CMacroEnvironment& environment, const CMacroType&) {
  // Taken from the symbol on each check, so the node follows the type the symbol has now, whatever
  // it held before.
  SetType(symbol_->GetType());
  if (!symbol_->IsVariable()) {
    // The flag silences a message that was already given for this node; the check fails either
    // way.
    if (!redefinitionReported_) ReportErrorText(environment, environment.RedefinitionText(symbol_->GetName()));
    return false;
  }
  return true;
}

bool CMacroFunctionCallNode::Check(CMacroEnvironment& environment, const CMacroType& returnType) {
  // Arguments come first because matching them against the function relies on their static types.
  if (!CheckAll(environment, arguments_, returnType)) return false;
  const auto handle = environment.FindFunctionByName(symbol_->GetName());
  if (!handle) {
    ReportErrorText(environment, FormatResourceString(MessageId::NotDefined, symbol_->GetName()));
    return false;
  }
  // The call runs the function of its own symbol: a parameter that hides a function's name cannot be called.
  if (handle.index != symbol_->GetNumber()) {
    ReportErrorText(environment, FormatResourceString(MessageId::Redefinition, symbol_->GetName()));
    return false;
  }
  // Starts as the declared return type. System functions go through their own matching, which is
  // also handed this result; other functions are matched against their prototype.
  CMacroType result = handle.function->GetReturnType();
  bool passed;
  if (handle.function->IsSystemFunction())
    passed = static_cast<CMacroSystemFunction&>(*handle.function).MatchCall(environment, arguments_, result, *this);
  else
    passed = handle.function->MatchesPrototype(environment, arguments_, *this);
  // The node gets its type only when the call matches. The Const flag keeps a call result from
  // being an assignment target, since the assignment checks refuse one.
  if (passed) SetType(result.WithFlags(CMacroType::Const));
  return passed;
}

// The type is the target's from the start, so a parent sees the converted type straight after
// Convert, without checking the new node.
CMacroConversionNode::CMacroConversionNode(CMacroNodePtr operand, const CMacroType& target)
    : operand_(std::move(operand)), target_(target) {
  type_ = target;
}

bool CMacroConversionNode::Check(CMacroEnvironment& environment, const CMacroType& returnType) {
  operand_->Check(environment, returnType);
  return true;
}

bool CMacroUnaryOperationNode::Check(CMacroEnvironment& environment, const CMacroType& returnType) {
  if (!operand_->Check(environment, returnType)) return false;
  const CMacroType operand = operand_->GetType();
  // Set ahead of the tests, so the node has a type even when its operand is then rejected. The
  // operand's base is kept: negating an Int gives an Int.
  SetType(operand.WithFlags(CMacroType::Const));
  if (!operand.IsSinglet()) {
    ReportError(environment, Msg::LeftNotSinglet);
    return false;
  }
  if (operand.GetBase() != CMacroType::Int && operand.GetBase() != CMacroType::Real) {
    ReportError(environment, Msg::InvalidExpression);
    return false;
  }
  return true;
}

CMacroNotNode::CMacroNotNode(CMacroNodePtr operand) : operand_(std::move(operand)) {
  type_ = CMacroType(CMacroType::Bool, CMacroType::Const | CMacroType::Singlet);
}

bool CMacroNotNode::Check(CMacroEnvironment& environment, const CMacroType& returnType) {
  if (!operand_->Check(environment, returnType)) return false;
  if (!operand_->GetType().IsSinglet()) {
    ReportError(environment, Msg::LeftNotSinglet);
    return false;
  }
  // An Int or Real operand is wrapped to Bool here; a String or Point makes Convert report the
  // error and fail.
  if (operand_->GetType().GetBase() != CMacroType::Bool) return Convert(environment, operand_, kBool);
  return true;
}

CMacroLogicalNode::CMacroLogicalNode(CMacroNodePtr left, CMacroNodePtr right, bool isOr)
    : left_(std::move(left)), right_(std::move(right)), isOr_(isOr) {
  type_ = kSingletBool;
}

// The result type is fixed at construction, so this only validates and adapts the operands. Both
// must be singlets before either is converted, which is why the conversions can aim at kBool. A
// failing left operand leaves the right one unchecked.
bool CMacroLogicalNode::Check(CMacroEnvironment& environment, const CMacroType& returnType) {
  if (!left_->Check(environment, returnType) || !right_->Check(environment, returnType)) return false;
  if (!left_->GetType().IsSinglet()) {
    ReportError(environment, Msg::LeftNotSinglet);
    return false;
  }
  if (!right_->GetType().IsSinglet()) {
    ReportError(environment, Msg::RightNotSinglet);
    return false;
  }
  if (left_->GetType().GetBase() != CMacroType::Bool && !Convert(environment, left_, kBool)) return false;
  if (right_->GetType().GetBase() != CMacroType::Bool && !Convert(environment, right_, kBool)) return false;
  return true;
}

namespace {

// Both operands checked and singlet (4037 / 4036 otherwise).
bool CheckSingletOperands(CMacroNode& node, CMacroEnvironment& environment, const CMacroType& returnType,
                          CMacroNodePtr& left, CMacroNodePtr& right) {
  // The left operand comes first and its failure hides any error on the right. The singlet tests
  // need both types to be settled.
  if (!left->Check(environment, returnType) || !right->Check(environment, returnType)) return false;
  if (!left->GetType().IsSinglet()) {
    node.ReportError(environment, Msg::LeftNotSinglet);
    return false;
  }
  if (!right->GetType().IsSinglet()) {
    node.ReportError(environment, Msg::RightNotSinglet);
    return false;
  }
  return true;
}

// Brings operands of different bases together: toward a real right operand, else toward the left one.
bool BalanceOperands(CMacroNode& node, CMacroEnvironment& environment, CMacroNodePtr& left, CMacroNodePtr& right) {
  // With Int left and Real right the left side becomes Real; with Real left and Int right the
  // right side does, so no fraction is lost. With Bool left and Int right the Int becomes Bool.
  // Conversions are requested through the node given, so messages carry its position.
  if (left->GetType().GetBase() == right->GetType().GetBase()) return true;
  if (right->GetType().GetBase() == CMacroType::Real) return node.Convert(environment, left, right->GetType());
  return node.Convert(environment, right, left->GetType());
}

}  // namespace

bool CMacroBinaryOperationNode::Check(CMacroEnvironment& environment, const CMacroType& returnType) {
  if (!CheckSingletOperands(*this, environment, returnType, left_, right_)) return false;
  // A Point on the left takes a Real singlet on the right, so an Int 2 is widened to Real while a
  // second Point is refused. The reverse order, a number on the left and a Point on the right,
  // fails in BalanceOperands.
  if (left_->GetType().GetBase() == CMacroType::Point) {
    if (!Convert(environment, right_, CMacroType(CMacroType::Real, CMacroType::Singlet))) return false;
  } else if (!BalanceOperands(*this, environment, left_, right_)) {
    return false;
  }
  // Read after balancing, because the left operand may just have been wrapped: Int with Real is
  // judged as Real and depends on AllowsReal. Two Bools balance without trouble and are then
  // rejected here.
  const int base = left_->GetType().GetBase();
  const bool accepted = base == CMacroType::Int || base == CMacroType::Point || (base == CMacroType::Real && AllowsReal()) ||
                        (base == CMacroType::String && AllowsString());
  if (!accepted) {
    ReportError(environment, Msg::InvalidBinary);
    return false;
  }
  SetType(left_->GetType().WithFlags(CMacroType::Const));
  return true;
}

CMacroBinaryConditionNode::CMacroBinaryConditionNode(CMacroNodePtr left, CMacroNodePtr right)
    : left_(std::move(left)), right_(std::move(right)) {
  type_ = CMacroType(CMacroType::Bool, CMacroType::Const | CMacroType::Singlet);
}

bool CMacroBinaryConditionNode::Check(CMacroEnvironment& environment, const CMacroType& returnType) {
  if (!CheckSingletOperands(*this, environment, returnType, left_, right_)) return false;
  const int base = left_->GetType().GetBase();
  // Relies on the numeric order of the base constants: whatever lies from Bool to Point can be
  // compared. Moving a constant or adding one inside that range changes what is accepted.
  if (base < CMacroType::Bool || base > CMacroType::Point) {
    ReportError(environment, Msg::InvalidExpression);
    return false;
  }
  return BalanceOperands(*this, environment, left_, right_);
}

bool CMacroConditionalNode::Check(CMacroEnvironment& environment, const CMacroType& returnType) {
  if (!condition_->Check(environment, returnType) || !ifTrue_->Check(environment, returnType) ||
      !ifFalse_->Check(environment, returnType))
    return false;
  if (condition_->GetType().GetBase() != CMacroType::Bool && !Convert(environment, condition_, kSingletBool)) return false;
  const bool trueSinglet = ifTrue_->GetType().IsSinglet();
  // Only the singlet branch can adapt, since a list does not convert to a singlet. The target
  // takes the base of the true branch, so with an Int list there and 2.5 on the false side this
  // one call settles both shape and base.
  if (trueSinglet != ifFalse_->GetType().IsSinglet()) {
    CMacroNodePtr& singlet = trueSinglet ? ifTrue_ : ifFalse_;
    if (!Convert(environment, singlet, CMacroType(ifTrue_->GetType().GetBase(), 0))) return false;
  }
  // The true branch decides the base, unlike in BalanceOperands. With 1 for true and 2.5 for
  // false, the 2.5 is converted to Int with warning 4028 and the whole expression is Int.
  if (ifFalse_->GetType().GetBase() != ifTrue_->GetType().GetBase() && !Convert(environment, ifFalse_, ifTrue_->GetType()))
    return false;
  SetType(ifTrue_->GetType().WithFlags(CMacroType::Const));
  return true;
}

bool CMacroAssignmentNode::Check(CMacroEnvironment& environment, const CMacroType& returnType) {
  if (!target_->Check(environment, returnType) || !value_->Check(environment, returnType)) return false;
  const CMacroType target = target_->GetType();
  // An initialiser may write to a constant, as that is how it gets its value; any other assignment
  // to it is refused.
  if (target.IsConst() && !initialiser_) {
    ReportError(environment, Msg::ConstTarget);
    return false;
  }
  // The target's type is fixed and the value adapts to it. A Real value for an Int target passes
  // with a warning, and a list for a singlet target fails.
  if (!(value_->GetType() == target)) return Convert(environment, value_, target);
  return true;
}

bool CMacroDripAssignmentNode::Check(CMacroEnvironment& environment, const CMacroType& returnType) {
  if (!target_->Check(environment, returnType) || !value_->Check(environment, returnType)) return false;
  const CMacroType target = target_->GetType();
  if (target.IsConst()) {
    ReportError(environment, Msg::ConstTarget);
    return false;
  }
  // A singlet target takes only a singlet value and must be Int, Real, String or Point, so a Bool
  // is refused. A list target skips these tests and accepts a list or a singlet.
  if (target.IsSinglet()) {
    if (!value_->GetType().IsSinglet()) {
      ReportError(environment, Msg::RightIsList);
      return false;
    }
    const int base = target.GetBase();
    if (base != CMacroType::Int && base != CMacroType::Real && base != CMacroType::String && base != CMacroType::Point) {
      ReportError(environment, Msg::InvalidBinary);
      return false;
    }
  }
  // Only the bases are compared, so an Int singlet given to an Int list passes without a
  // conversion.
  if (value_->GetType().GetBase() != target.GetBase() && !Convert(environment, value_, target)) return false;
  SetType(target.WithFlags(CMacroType::Const));
  return true;
}

bool CMacroVariableDeclarationNode::Check(CMacroEnvironment& environment, const CMacroType& returnType) {
  return CheckAll(environment, declarators_, returnType);
}

bool CMacroBlockNode::Check(CMacroEnvironment& environment, const CMacroType& returnType) {
  // The scope is settled before any statement, so statements are checked only once its symbols are
  // all known locals or parameters.
  if (!CheckScopeSymbols(environment, *scope_)) return false;
  return CheckAll(environment, statements_, returnType);
}

bool CMacroIfNode::Check(CMacroEnvironment& environment, const CMacroType& returnType) {
  if (!condition_->Check(environment, returnType) || !then_->Check(environment, returnType)) return false;
  if (else_ && !else_->Check(environment, returnType)) return false;
  // An Int or Real condition is wrapped to Bool, after the branches have been checked. A String
  // condition or a numeric list fails in Convert. The loop treats its condition in the same way.
  if (condition_->GetType().GetBase() != CMacroType::Bool) return Convert(environment, condition_, kSingletBool);
  return true;
}

bool CMacroLoopNode::Check(CMacroEnvironment& environment, const CMacroType& returnType) {
  if (!condition_->Check(environment, returnType) || !body_->Check(environment, returnType)) return false;
  if (condition_->GetType().GetBase() != CMacroType::Bool) return Convert(environment, condition_, kSingletBool);
  return true;
}

bool CMacroForNode::Check(CMacroEnvironment& environment, const CMacroType& returnType) {
  // The body comes last, so a mismatch between variable and list is reported without going into
  // it.
  if (!variable_->Check(environment, returnType) || !list_->Check(environment, returnType)) return false;
  // The loop copies elements of the list's kind into the variable, which is only sound for one kind.
  if (variable_->GetType().GetBase() != list_->GetType().GetBase()) {
    // No conversion is tried, so an Int variable over a Real list is an error although a plain
    // assignment would convert with a warning.
    ReportErrorText(environment, FormatResourceString(MessageId::CannotConvert, list_->GetType().GetMessageText(),
                                                      variable_->GetType().GetMessageText()));
    return false;
  }
  return body_->Check(environment, returnType);
}

bool CMacroReturnNode::Check(CMacroEnvironment& environment, const CMacroType& returnType) {
  if (!value_) {
    SetType(CMacroType(CMacroType::Void, CMacroType::Singlet));
    // A return without a value is accepted only where the expected return type is Void.
    return returnType.GetBase() == CMacroType::Void;
  }
  if (!value_->Check(environment, returnType)) return false;
  // The value is adapted to the function's return type: returning Int 3 where Real is expected
  // wraps it in a conversion. This is where the returnType passed down through the other checks is
  // put to use.
  if (!(value_->GetType() == returnType) && !Convert(environment, value_, returnType)) return false;
  SetType(returnType);
  return true;
}
