// Evaluation of expressions and statements on a program's value stack.

#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "Macro/MacroFunction.h"
#include "Macro/MacroList.h"
#include "Macro/MacroLog.h"
#include "Macro/MacroLongOperation.h"
#include "Macro/MacroNode.h"
#include "Macro/MacroProgram.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"

namespace {

// A join of this many UTF-16 units copies megabytes.
constexpr std::size_t kLongStringUnits = std::size_t(1) << 20;
// A slice of a long join: a few milliseconds of copying.
constexpr std::size_t kJoinSliceUnits = std::size_t(1) << 22;


// Keeps the low 32 bits, so int arithmetic wraps round: 2147483647 + 1 is 2147483648 in 64 bits
// and comes back as -2147483648. Callers compute in 64 bits first, since overflow of a signed
// 32-bit int is undefined in C++.
std::int32_t Wrap(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// The one element of a singlet operand as a number of its kind.
std::int32_t SingleWord(CMacroProgram& program, const CMacroList& list) {
  // An empty list fails here as well as one with several elements, so the read of element 0 has
  // something to read.
  program.RuntimeCheck(list.GetCount() == 1);
  return list.GetInt(0);
}

double SingleReal(CMacroProgram& program, const CMacroList& list) {
  program.RuntimeCheck(list.GetCount() == 1);
  return list.GetReal(0);
}

// Returns a reference into the list, good only while that list is unchanged. Callers finish their
// computation before they clear or change a list.
const CString& SingleString(CMacroProgram& program, const CMacroList& list) {
  program.RuntimeCheck(list.GetCount() == 1);
  return list.GetString(0);
}

// A condition value: exactly one element of a bool list (the check converts other bases to bool).
bool ConditionValue(CMacroProgram& program, const CMacroList& list) {
  program.RuntimeCheck(list.GetCount() == 1);
  switch (list.GetBase()) {
    case CMacroType::Bool: return list.GetBool(0);
    case CMacroType::Int: return list.GetInt(0) != 0;
    // Both zeros are false; NaN is true, because it compares unequal to 0.0.
    case CMacroType::Real: return list.GetReal(0) != 0.0;
    default: program.RuntimeCheck(false); return false;
  }
}

}  // namespace

// Node kinds that do not override this cannot be run; reaching one is a run-time error at its
// place.
bool CMacroNode::Execute(CMacroProgram&) { RaiseRuntimeError(); }

void CMacroNode::RaiseRuntimeError() const { ThrowMacroRuntimeError(sourceName_ ? *sourceName_ : CString(), line_); }

// Callers push their result before they open their own scope guard. The guard then drops the
// operands at the end while the result stays on the stack for the parent node. The true flag marks
// the list as a temporary, unlike the lists pushed by literals and variables, which belong
// elsewhere.
CMacroList& CMacroNode::PushTemporary(CMacroProgram& program, int base) const {
  CMacroList* list = program.AllocateList(base, false);
  if (!list) RaiseRuntimeError();
  program.PushValue(list, true);
  return *list;
}

// False means that a return has run. It is handed up through blocks, ifs and loops, each of which
// stops at once, so no later statement of the function runs.
bool ExecuteStatements(CMacroProgram& program, const CMacroNodeList& statements) {
  for (const auto& statement : statements) {
    bool more = true;
    // Memory that runs out, or a value too long for the language, is the statement's run-time error.
    try {
      // Drops whatever the statement left on the stack, such as the unused result of a call.
      CMacroScopeGuard scope(program);
      more = statement->Execute(program);
    } catch (const std::bad_alloc&) {
      // The innermost statement list catches first, so the error names the statement nearest to
      // the failure and not the loop or block around it.
      statement->RaiseRuntimeError();
    } catch (const std::length_error&) {
      statement->RaiseRuntimeError();
    }
    if (!more) return false;
  }
  return true;
}

bool CMacroLiteralNode::Execute(CMacroProgram& program) {
  // The node's own list goes on the stack without a copy, so repeated runs allocate nothing;
  // whoever reads it must leave it unchanged.
  program.PushValue(value_.get(), false);
  return true;
}

bool CMacroLiteralListNode::Execute(CMacroProgram& program) {
  CMacroList& result = PushTemporary(program, base_);
  CMacroScopeGuard scope(program);
  result.Clear();
  for (const auto& element : elements_) {
    // A guard for each element makes that element argument 0 and drops it before the next is
    // evaluated, so a long list does not pile up on the stack.
    CMacroScopeGuard elementScope(program);
    element->Execute(program);
    result.Union(program.GetArgument(0));
  }
  return true;
}

bool CMacroVariableNode::Execute(CMacroProgram& program) {
  // Pushes the variable's own list, not a copy. Assignments and for loops rely on this: writing to
  // the argument writes to the variable.
  program.PushValue(&program.GetVariableList(*symbol_), false);
  return true;
}

bool CMacroConversionNode::Execute(CMacroProgram& program) {
  CMacroList& result = PushTemporary(program, target_.GetBase());
  CMacroScopeGuard scope(program);
  operand_->Execute(program);
  const CMacroList& from = program.GetArgument(0);
  const int count = from.GetCount();
  const int to = target_.GetBase();
  // Converts element by element, so an empty list gives an empty result. The source's base is
  // examined inside the loop and therefore raises nothing for an empty list.
  for (int i = 0; i < count; ++i) {
    switch (from.GetBase()) {
      case CMacroType::Bool:
      case CMacroType::Int: {
        const std::int32_t value = from.GetInt(i);
        if (to == CMacroType::Bool) result.AddBool(value != 0);
        else if (to == CMacroType::Int) result.AddInt(value);
        else if (to == CMacroType::Real) result.AddReal(static_cast<double>(value));
        else RaiseRuntimeError();
        break;
      }
      case CMacroType::Real: {
        const double value = from.GetReal(i);
        if (to == CMacroType::Bool) result.AddBool(value != 0.0);
        else if (to == CMacroType::Real) result.AddReal(value);
        else if (to == CMacroType::Int) {
          // Truncation of a value outside the int range has no defined result in C++; refuse it.
          if (!(value > -2147483649.0 && value < 2147483648.0)) RaiseRuntimeError();
          // The open bounds admit every value that truncates into range: -2147483648.9 gives
          // -2147483648 and 2147483647.9 gives 2147483647. NaN fails both comparisons, so the
          // negated test refuses it.
          result.AddInt(static_cast<std::int32_t>(value));
        } else RaiseRuntimeError();
        break;
      }
      default: RaiseRuntimeError();
    }
  }
  return true;
}

// Widened first, because negating the smallest int does not fit in 32 bits; it wraps back to
// -2147483648.
std::int32_t CMacroMinusNode::ApplyInt(std::int32_t value) const { return Wrap(-static_cast<std::int64_t>(value)); }

bool CMacroUnaryOperationNode::Execute(CMacroProgram& program) {
  const int base = type_.GetBase();
  CMacroList& result = PushTemporary(program, base);
  CMacroScopeGuard scope(program);
  operand_->Execute(program);
  const CMacroList& operand = program.GetArgument(0);
  // The type fixed for the node and the base of the list that really arrived must agree; no
  // conversion is made here.
  if (base == CMacroType::Int && operand.GetBase() == CMacroType::Int) {
    const std::int32_t value = ApplyInt(SingleWord(program, operand));
    result.Clear();
    result.AddInt(value);
  } else if (base == CMacroType::Real && operand.GetBase() == CMacroType::Real) {
    const double value = ApplyReal(SingleReal(program, operand));
    result.Clear();
    result.AddReal(value);
  } else {
    RaiseRuntimeError();
  }
  return true;
}

bool CMacroNotNode::Execute(CMacroProgram& program) {
  CMacroList& result = PushTemporary(program, CMacroType::Bool);
  CMacroScopeGuard scope(program);
  operand_->Execute(program);
  // The operand is read into a plain bool before the result list is touched.
  const bool value = !ConditionValue(program, program.GetArgument(0));
  result.Clear();
  result.AddBool(value);
  return true;
}

bool CMacroLogicalNode::Execute(CMacroProgram& program) {
  CMacroList& result = PushTemporary(program, CMacroType::Bool);
  CMacroScopeGuard scope(program);
  bool value;
  {
    CMacroScopeGuard left(program);
    left_->Execute(program);
    value = ConditionValue(program, program.GetArgument(0));
  }
  // The right side runs only if the left has not settled the answer. For or, a left true equals
  // isOr_ and stands; a left false goes on to the right. For and, isOr_ is false, so a left false
  // stands and a left true goes on.
  if (value != isOr_) {
    CMacroScopeGuard right(program);
    right_->Execute(program);
    value = ConditionValue(program, program.GetArgument(0));
  }
  result.Clear();
  result.AddBool(value);
  return true;
}

// Operators without a string form inherit this, so using one on strings ends in a run-time error
// at the operator's place.
CString CMacroBinaryOperationNode::ApplyString(const CString&, const CString&) const { RaiseRuntimeError(); }

double CMacroBinaryOperationNode::ApplyReal(double, double) const { RaiseRuntimeError(); }

CString CMacroAddNode::ApplyString(const CString& left, const CString& right) const {
  // The sizes are tested without adding them first: once r is known to be within the limit, the
  // subtraction cannot go below zero. With a limit of 10, r = 4 and l = 7 are refused because 7 >
  // 6.
  const std::size_t l = left.str().size(), r = right.str().size();
  // Checked before the joined string is made: a doubled string soon outgrows memory as well as the int range.
  if (r > MaxMacroStringLength() || l > MaxMacroStringLength() - r || !MacroStringLengthAllowed(l + r)) {
    // The place alone would not say why: the reason and the place go to the log, and the error is known as told.
    const auto number = [](std::size_t n) { return CString::FromUtf8(std::to_string(n)); };
    const CString source = GetSourceName() ? *GetSourceName() : CString();
    // Repeats the first two tests to choose the message: over the language's limit, or within it
    // but refused for memory.
    const bool overLimit = r > MaxMacroStringLength() || l > MaxMacroStringLength() - r;
    MacroLogLine(MacroLogSeverity::Error,
                 overLimit ? FormatResourceString(MessageId::JoinedTextTooLong, source, GetLine(), number(l), number(r),
                                                  number(MaxMacroStringLength()))
                           : FormatResourceString(MessageId::JoinedTextOutgrowsMemory, source, GetLine(), number(l), number(r)));
    throw CMacroRuntimeException(source, GetLine(), true);
  }
  if (l + r < kLongStringUnits) return left + right;
  // Joining hundreds of millions of units takes seconds: the host has its look at the program between slices.
  std::u16string joined;
  // One allocation up front; otherwise the growing string would be copied again and again. If it
  // fails, the exception becomes the statement's run-time error in ExecuteStatements.
  joined.reserve(l + r);
  for (const std::u16string* part : {&left.str(), &right.str()})
    for (std::size_t at = 0; at < part->size(); at += kJoinSliceUnits) {
      NoteLongMacroOperation();
      // The append stops at the end of the part, so the last slice may be shorter: 5000000 units
      // go as 4194304 and then 805696. An empty part gives no slice.
      joined.append(*part, at, kJoinSliceUnits);
    }
  return CString(std::move(joined));
}

std::int32_t CMacroAddNode::ApplyInt(std::int32_t left, std::int32_t right) const {
  return Wrap(static_cast<std::int64_t>(left) + right);
}

std::int32_t CMacroSubtractNode::ApplyInt(std::int32_t left, std::int32_t right) const {
  return Wrap(static_cast<std::int64_t>(left) - right);
}

// The product of two 32-bit ints fits in 64 bits, so only the final wrap loses digits: 65536 *
// 65536 gives 0.
std::int32_t CMacroMultiplyNode::ApplyInt(std::int32_t left, std::int32_t right) const {
  return Wrap(static_cast<std::int64_t>(left) * right);
}

double CMacroDivideNode::ApplyReal(double left, double right) const {
  // Refuses both zeros and NaN as divisor, so no infinity arises from division by zero. A NaN on
  // the left is let through and gives NaN.
  if (right == 0.0 || std::isnan(right)) RaiseRuntimeError();
  return left / right;
}

std::int32_t CMacroDivideNode::ApplyInt(std::int32_t left, std::int32_t right) const {
  // The smallest int divided by -1 has no int result (and traps on x86-64).
  if (right == 0 || (right == -1 && left == std::numeric_limits<std::int32_t>::min())) RaiseRuntimeError();
  // Truncates toward zero: -7 / 2 is -3.
  return left / right;
}

std::int32_t CMacroModulusNode::ApplyInt(std::int32_t left, std::int32_t right) const {
  // The same two cases as in division. The remainder of the smallest int by -1 would be 0 in
  // mathematics, but C++ leaves the operation undefined.
  if (right == 0 || (right == -1 && left == std::numeric_limits<std::int32_t>::min())) RaiseRuntimeError();
  // The remainder takes the sign of the left operand: -7 % 2 is -1.
  return left % right;
}

bool CMacroBinaryOperationNode::Execute(CMacroProgram& program) {
  const int base = type_.GetBase();
  CMacroList& result = PushTemporary(program, base);
  CMacroScopeGuard scope(program);
  // Both operands are pushed under one guard, left first, which makes them arguments 0 and 1 and
  // fixes the order of their side effects.
  left_->Execute(program);
  right_->Execute(program);
  const CMacroList& left = program.GetArgument(0);
  const CMacroList& right = program.GetArgument(1);
  // The left operand has the type of the result in each case below; only the right one differs,
  // for points.
  if (left.GetBase() != base) RaiseRuntimeError();
  switch (base) {
    case CMacroType::Int: {
      if (right.GetBase() != base) RaiseRuntimeError();
      const std::int32_t a = SingleWord(program, left);
      const std::int32_t value = ApplyInt(a, SingleWord(program, right));
      result.Clear();
      result.AddInt(value);
      break;
    }
    case CMacroType::Real: {
      if (right.GetBase() != base) RaiseRuntimeError();
      const double a = SingleReal(program, left);
      const double value = ApplyReal(a, SingleReal(program, right));
      result.Clear();
      result.AddReal(value);
      break;
    }
    case CMacroType::String: {
      if (right.GetBase() != base) RaiseRuntimeError();
      const CString& a = SingleString(program, left);
      // The left string is still a reference into its list, so the joined value is made in full
      // before the result is changed.
      CString value = ApplyString(a, SingleString(program, right));
      result.Clear();
      result.AddString(value);
      break;
    }
    // A point is combined with a number, not with another point, and the operator is applied to
    // each coordinate: (2, 4, 6) divided by 2 gives (1, 2, 3).
    case CMacroType::Point: {
      if (right.GetBase() != CMacroType::Real) RaiseRuntimeError();
      const double number = SingleReal(program, right);
      program.RuntimeCheck(left.GetCount() >= 3);
      const double x = ApplyReal(left.GetReal(0), number);
      const double y = ApplyReal(left.GetReal(1), number);
      const double z = ApplyReal(left.GetReal(2), number);
      result.Clear();
      result.AddPoint(x, y, z);
      break;
    }
    default: RaiseRuntimeError();
  }
  return true;
}

bool CMacroBinaryConditionNode::Execute(CMacroProgram& program) {
  CMacroList& result = PushTemporary(program, CMacroType::Bool);
  CMacroScopeGuard scope(program);
  left_->Execute(program);
  right_->Execute(program);
  const CMacroList& left = program.GetArgument(0);
  const CMacroList& right = program.GetArgument(1);
  // The result is a bool whatever is compared, so the operands' base is taken from the type of the
  // left expression, and both lists must have it.
  const int base = left_->GetType().GetBase();
  if (left.GetBase() != base || right.GetBase() != base) RaiseRuntimeError();
  bool value = false;
  switch (base) {
    case CMacroType::Bool:
    case CMacroType::Int: {
      const std::int32_t a = SingleWord(program, left);
      value = CompareInt(a, SingleWord(program, right));
      break;
    }
    case CMacroType::Real: {
      const double a = SingleReal(program, left);
      value = CompareReal(a, SingleReal(program, right));
      break;
    }
    case CMacroType::Entity: {
      const MacroEntityKey a = SingleWord(program, left);
      value = CompareEntity(a, SingleWord(program, right));
      break;
    }
    case CMacroType::String: {
      const CString& a = SingleString(program, left);
      value = CompareString(a, SingleString(program, right));
      break;
    }
    case CMacroType::Point:
      // ComparePoint gets bare pointers without a length, so three coordinates must be present on
      // each side before the call.
      program.RuntimeCheck(left.GetCount() >= 3 && right.GetCount() >= 3);
      value = ComparePoint(left.Reals().data(), right.Reals().data());
      break;
    default: RaiseRuntimeError();
  }
  result.Clear();
  result.AddBool(value);
  return true;
}

bool CMacroConditionalNode::Execute(CMacroProgram& program) {
  // The chosen value is joined into a temporary of this node, so the parent gets a separate list
  // even when the branch is a variable.
  CMacroList& result = PushTemporary(program, type_.GetBase());
  CMacroScopeGuard scope(program);
  result.Clear();
  condition_->Execute(program);
  const bool chosen = ConditionValue(program, program.GetArgument(0));
  (chosen ? ifTrue_ : ifFalse_)->Execute(program);
  // The condition still lies on the stack as argument 0, which makes the chosen branch argument 1.
  // The other branch is not evaluated.
  result.Union(program.GetArgument(1));
  return true;
}

bool CMacroAssignmentNode::Execute(CMacroProgram& program) {
  CMacroScopeGuard scope(program);
  // The target is evaluated before the value, so it is argument 0, the list that is written to.
  target_->Execute(program);
  value_->Execute(program);
  program.GetArgument(0).Assign(program.GetArgument(1));
  return true;
}

bool CMacroDripAssignmentNode::Execute(CMacroProgram& program) {
  CMacroScopeGuard scope(program);
  target_->Execute(program);
  value_->Execute(program);
  CMacroList& target = program.GetArgument(0);
  const CMacroList& value = program.GetArgument(1);
  // For a list type the value is joined to the target; for a singlet it is added to the one
  // element, so an int 5 dripped with 3 becomes 8.
  if (!type_.IsSinglet()) {
    target.Union(value);
    return true;
  }
  if (target.GetBase() != value.GetBase()) RaiseRuntimeError();
  switch (type_.GetBase()) {
    case CMacroType::Int:
      program.RuntimeCheck(target.GetCount() == 1 && value.GetCount() == 1);
      target.Words()[0] = Wrap(static_cast<std::int64_t>(target.GetInt(0)) + value.GetInt(0));
      break;
    case CMacroType::Real:
      program.RuntimeCheck(target.GetCount() == 1 && value.GetCount() == 1);
      target.Reals()[0] += value.GetReal(0);
      break;
    case CMacroType::String:
      program.RuntimeCheck(target.GetCount() == 1 && value.GetCount() == 1);
      if (&target == &value) {
        // Dripping a variable onto itself would hand the append a reference to the very string it
        // is changing, so a copy is taken.
        const CString copy = value.GetString(0);
        target.Strings()[0] += copy;
      } else {
        target.Strings()[0] += value.GetString(0);
      }
      break;
    case CMacroType::Point:
      // A point is three reals, added coordinate by coordinate: (1, 2, 3) dripped with (1, 0, 1)
      // gives (2, 2, 4).
      for (int i = 0; i < 3; ++i) {
        program.RuntimeCheck(target.GetCount() > i && value.GetCount() > i);
        target.Reals()[static_cast<std::size_t>(i)] += value.GetReal(i);
      }
      break;
    default: RaiseRuntimeError();
  }
  return true;
}

bool CMacroVariableDeclarationNode::Execute(CMacroProgram& program) {
  for (const auto& declarator : declarators_) {
    CMacroScopeGuard scope(program);
    declarator->Execute(program);
  }
  return true;
}

// The symbols are read through the member, because the parameter has been moved from. Holding the
// table in scope_ keeps the pointers in locals_ good.
CMacroBlockNode::CMacroBlockNode(CMacroNodeList statements, CMacroSymbolTablePtr scope)
    : statements_(std::move(statements)), scope_(std::move(scope)) {
  // The block's scope is complete once the parser has closed it; its locals are fixed from here on.
  scope_->ForEach([this](const CMacroSymbol& symbol) { locals_.push_back(&symbol); });
}

bool CMacroBlockNode::Execute(CMacroProgram& program) {
  CMacroScopeGuard scope(program);
  // Done on each entry and for all locals before the first statement, so a statement finds its
  // variable wherever the declaration stands in the block.
  for (const CMacroSymbol* local : locals_) program.DeclareVariable(*local);
  return ExecuteStatements(program, statements_);
}

bool CMacroIfNode::Execute(CMacroProgram& program) {
  CMacroScopeGuard scope(program);
  condition_->Execute(program);
  if (ConditionValue(program, program.GetArgument(0))) return then_->Execute(program);
  // With no else branch, true tells the statement list to carry on.
  return else_ ? else_->Execute(program) : true;
}

// Its own guard drops the condition's value at once; the caller keeps a plain bool.
bool CMacroLoopNode::EvaluateCondition(CMacroProgram& program) const {
  CMacroScopeGuard scope(program);
  condition_->Execute(program);
  return ConditionValue(program, program.GetArgument(0));
}

bool CMacroLoopNode::Execute(CMacroProgram& program) {
  bool flag = true;
  if (testFirst_) {
    bool condition = EvaluateCondition(program);
    while (condition && flag) {
      // Checked in every round, so even a loop with an empty body can be interrupted.
      program.CheckForInterrupt();
      CMacroScopeGuard scope(program);
      flag = body_->Execute(program);
      // Skipped after a return, so the condition's side effects do not run once the function has
      // ended.
      if (flag) condition = EvaluateCondition(program);
    }
    return flag;
  }
  bool condition = true;
  do {
    program.CheckForInterrupt();
    CMacroScopeGuard scope(program);
    flag = body_->Execute(program);
    if (flag) {
      condition_->Execute(program);
      condition = ConditionValue(program, program.GetArgument(0));
    }
  } while (flag && condition);
  return flag;
}

bool CMacroForNode::Execute(CMacroProgram& program) {
  CMacroScopeGuard scope(program);
  list_->Execute(program);
  // The loop variable's own list becomes argument 1 and is overwritten in each round before the
  // body runs.
  variable_->Execute(program);
  const CMacroList& walked = program.GetArgument(0);
  CMacroList& variable = program.GetArgument(1);
  const int base = list_->GetType().GetBase();
  if (walked.GetBase() != base || variable.GetBase() != base) RaiseRuntimeError();
  bool flag = true;
  // The count is read again each round, because the body may change a walked variable while the
  // loop is running.
  for (int i = 0; flag && i < walked.GetCount();) {
    if (base == CMacroType::Point) {
      // A point list is counted in reals: two points count 6 and are visited at 0 and 3. The test
      // is repeated because the body can leave the list with a length that is no multiple of
      // three.
      if (i % 3 != 0 || walked.GetCount() % 3 != 0) RaiseRuntimeError();
      const double x = walked.GetReal(i), y = walked.GetReal(i + 1), z = walked.GetReal(i + 2);
      variable.Clear();
      variable.AddPoint(x, y, z);
    } else if (&walked == &variable) {
      // Walking a variable with itself as the loop variable: the element is read before the list is cleared.
      RaiseRuntimeError();
    } else {
      variable.Clear();
      switch (base) {
        case CMacroType::Bool: variable.AddBool(walked.GetBool(i)); break;
        case CMacroType::Int: variable.AddInt(walked.GetInt(i)); break;
        case CMacroType::Entity: variable.AddEntity(walked.GetEntity(i)); break;
        case CMacroType::Real: variable.AddReal(walked.GetReal(i)); break;
        case CMacroType::String: variable.AddString(walked.GetString(i)); break;
        default: RaiseRuntimeError();
      }
    }
    {
      program.CheckForInterrupt();
      CMacroScopeGuard bodyScope(program);
      flag = body_->Execute(program);
    }
    // The step is taken after the body, so i still points to the current element while the body
    // runs.
    i += base == CMacroType::Point ? 3 : 1;
  }
  return flag;
}

// A return without a value leaves value_ null and pushes nothing. The value has to be on the stack
// before ReturnValue is called, and the false then ends the enclosing statements.
bool CMacroReturnNode::Execute(CMacroProgram& program) {
  if (value_) value_->Execute(program);
  program.ReturnValue(type_);
  return false;
}

bool CMacroFunctionCallNode::Execute(CMacroProgram& program) {
  int base = type_.GetBase();
  // A matcher may make the call void although the native routine is declared with a result; it still gets one.
  if (base == CMacroType::Void)
    if (const CMacroFunction* function = program.GetEnvironment().FunctionAt(symbol_->GetNumber()); function && function->ReturnsValue())
      base = function->GetReturnType().GetBase();
  // Pushed before the arguments' guard opens, so the result outlasts them and is what the calling
  // expression finds.
  if (base != CMacroType::Void) PushTemporary(program, base);
  CMacroScopeGuard arguments(program);
  // Arguments are evaluated from left to right, before the call place is set. In f(g()) the inner
  // call sets its own place first, and the one set below then names f when f runs.
  for (const auto& argument : arguments_) argument->Execute(program);
  CMacroScopeGuard call(program);
  // A system function that refuses its call raises without a place; it can say where it was called from.
  program.SetCallPlace(GetSourceName(), GetLine(), GetColumn());
  program.CallFunctionByIndex(symbol_->GetNumber());
  // True whatever the called function did: a return inside it ends that function, not the
  // statements of the caller.
  return true;
}
