// The generic list functions: declared with int-list prototypes, their matchers accept lists of any kind the
// operation serves and give the call its result type from the arguments.

#include "Macro/MacroEnvironment.h"
#include "Macro/MacroNativeSupport.h"
#include "Macro/SystemFunctions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

namespace Msg {
constexpr int ConstTarget = 4034;
}  // namespace Msg

// The result is false in every case, so a matcher can report the mismatch and refuse the call in
// one return statement. The type passed as `to` is the one that would have been accepted.
bool RefuseType(CMacroEnvironment& environment, CMacroNode& call, const CMacroType& from, const CMacroType& to) {
  call.ReportErrorText(environment,
                       FormatResourceString(MessageId::CannotConvert, from.GetMessageText(), to.GetMessageText()));
  return false;
}

// A list argument that the function writes: neither a singlet nor const.
bool WritableList(CMacroEnvironment& environment, CMacroNode& call, CMacroNodeList& arguments) {
  // Reads the first argument unchecked, so callers test the argument count before they call this.
  // Const is tested before singlet, so a const singlet gets the const message alone.
  const CMacroType type = arguments[0]->GetType();
  if (type.IsConst()) {
    call.ReportError(environment, Msg::ConstTarget);
    return false;
  }
  if (type.IsSinglet()) return RefuseType(environment, call, type, type.WithoutFlags(CMacroType::Singlet));
  return true;
}

// Equality covers the flags as well as the base: a const singlet int (flags 3) differs from a
// singlet int (flags 2) and goes to Convert. The argument slot is passed by reference, so callers
// read the type again afterwards instead of keeping an earlier copy.
bool ConvertTo(CMacroEnvironment& environment, CMacroNode& call, CMacroNodePtr& place, const CMacroType& target) {
  return place->GetType() == target || call.Convert(environment, place, target);
}

bool ValidIndex(const CMacroList& list, std::int32_t index) {
  if (index < 0) return false;
  // GetCount counts reals here, and point i takes reals 3i to 3i + 2. With two points the count is
  // 6: index 1 passes as 5 < 6, index 2 fails as 8 < 6 is false. The 64-bit product keeps a huge
  // index from overflowing int and passing as a small or negative number.
  if (list.GetBase() == CMacroType::Point) return 3 * static_cast<std::int64_t>(index) + 2 < list.GetCount();
  return index < list.GetCount();
}

}  // namespace

// Only the argument count is tested, so lists and singlets of every base pass unconverted.
// Match_empty and Match_size work the same way.
bool Match_print(CMacroEnvironment&, CMacroNodeList& arguments, CMacroType& result, CMacroNode&) {
  result = CMacroType(CMacroType::Void, CMacroType::Singlet);
  return arguments.size() == 1;
}

// The first argument fixes the element kind and is not converted itself; the second must be, or
// become, a plain list of that kind. Flags of 0 make the result an unsorted, non-const list
// whatever flags the first argument has. The range test shuts out unknown and void, which have no
// lists.
static bool MatchSetOperation(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call) {
  if (arguments.size() != 2) return false;
  const int base = arguments[0]->GetType().GetBase();
  if (base < CMacroType::Bool || base > CMacroType::Point) return false;
  result = CMacroType(base, 0);
  return ConvertTo(environment, call, arguments[1], CMacroType(base, 0));
}

bool Match_union(CMacroEnvironment& e, CMacroNodeList& a, CMacroType& r, CMacroNode& c) { return MatchSetOperation(e, a, r, c); }
bool Match_intersection(CMacroEnvironment& e, CMacroNodeList& a, CMacroType& r, CMacroNode& c) { return MatchSetOperation(e, a, r, c); }
bool Match_minus(CMacroEnvironment& e, CMacroNodeList& a, CMacroType& r, CMacroNode& c) { return MatchSetOperation(e, a, r, c); }

bool Match_empty(CMacroEnvironment&, CMacroNodeList& arguments, CMacroType& result, CMacroNode&) {
  result = CMacroType(CMacroType::Bool, CMacroType::Const | CMacroType::Singlet);
  return arguments.size() == 1;
}

bool Match_clear(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call) {
  result = CMacroType(CMacroType::Void, CMacroType::Singlet);
  return arguments.size() == 1 && WritableList(environment, call, arguments);
}

bool Match_size(CMacroEnvironment&, CMacroNodeList& arguments, CMacroType& result, CMacroNode&) {
  result = CMacroType(CMacroType::Int, CMacroType::Const | CMacroType::Singlet);
  return arguments.size() == 1;
}

// The first argument alone decides whether the call works in int or real: with an int first, a
// real second argument has to convert to int, and the result is int.
static bool MatchMinMax(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call) {
  if (arguments.size() != 2) return false;
  const CMacroType first = arguments[0]->GetType();
  if (!first.IsSinglet() || (first.GetBase() != CMacroType::Int && first.GetBase() != CMacroType::Real))
    return RefuseType(environment, call, first, CMacroType(CMacroType::Real, CMacroType::Singlet));
  // A second argument that Convert does not bring to the exact target still passes if it is a
  // singlet of the right base, since a difference in const or another flag does not matter for a
  // value that is only read.
  if (!ConvertTo(environment, call, arguments[1], CMacroType(first.GetBase(), CMacroType::Singlet)) &&
      !(arguments[1]->GetType().IsSinglet() && arguments[1]->GetType().GetBase() == first.GetBase()))
    return false;
  if (!arguments[1]->GetType().IsSinglet()) return false;
  result = CMacroType(first.GetBase(), CMacroType::Const | CMacroType::Singlet);
  return true;
}

bool Match_min(CMacroEnvironment& e, CMacroNodeList& a, CMacroType& r, CMacroNode& c) { return MatchMinMax(e, a, r, c); }
bool Match_max(CMacroEnvironment& e, CMacroNodeList& a, CMacroType& r, CMacroNode& c) { return MatchMinMax(e, a, r, c); }

bool Match_inch(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call) {
  if (arguments.size() != 1) return false;
  // This type serves as both conversion target and result, so the list or singlet shape and the
  // sorted flag carry over. A singlet int (flags 2) is converted to a singlet real, and the call
  // yields a const singlet real (flags 3). The reference flag goes because the result is a new
  // value.
  CMacroType type = arguments[0]->GetType().WithoutFlags(CMacroType::Reference);
  if (type.GetBase() != CMacroType::Real) {
    type.SetBase(CMacroType::Real);
    if (!call.Convert(environment, arguments[0], type)) return false;
  }
  result = type.WithFlags(CMacroType::Const);
  return true;
}

bool Match_GetSinglet(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call) {
  if (arguments.size() != 2) return false;
  const CMacroType list = arguments[0]->GetType();
  // Only the singlet flag matters here: a const list is accepted because the function just reads
  // it.
  if (list.IsSinglet()) return RefuseType(environment, call, list, list.WithoutFlags(CMacroType::Singlet));
  if (list.GetBase() < CMacroType::Bool || list.GetBase() > CMacroType::Point) return false;
  if (!ConvertTo(environment, call, arguments[1], CMacroType(CMacroType::Int, CMacroType::Singlet))) return false;
  result = CMacroType(list.GetBase(), CMacroType::Const | CMacroType::Singlet);
  return true;
}

bool Match_SetSinglet(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call) {
  // The count test comes first and short-circuits, because WritableList reads the first argument.
  // The new value is later converted to the list's own base, which Native_SetSinglet requires to
  // match.
  if (arguments.size() != 3 || !WritableList(environment, call, arguments)) return false;
  const int base = arguments[0]->GetType().GetBase();
  if (base < CMacroType::Bool || base > CMacroType::Point) return false;
  if (!ConvertTo(environment, call, arguments[1], CMacroType(CMacroType::Int, CMacroType::Singlet))) return false;
  if (!ConvertTo(environment, call, arguments[2], CMacroType(base, CMacroType::Singlet))) return false;
  result = CMacroType(CMacroType::Void, CMacroType::Singlet);
  return true;
}

void Native_print(CMacroProgram&, CMacroList*) {}

// Nothing clears the result first, unlike in Native_inch, so it has to arrive empty. The same
// holds for intersection and minus.
void Native_union(CMacroProgram& program, CMacroList* result) {
  result->Union(program.GetArgument(0));
  result->Union(program.GetArgument(1));
}

void Native_intersection(CMacroProgram& program, CMacroList* result) {
  // The first argument is gathered into the result and narrowed there, so neither argument is
  // changed.
  result->Union(program.GetArgument(0));
  result->Intersect(program.GetArgument(1));
}

void Native_minus(CMacroProgram& program, CMacroList* result) {
  result->Union(program.GetArgument(0));
  result->Subtract(program.GetArgument(1));
}

void Native_empty(CMacroProgram& program, CMacroList* result) { SetResult(result, program.GetArgument(0).IsEmpty()); }

// Empties the caller's list in place, which is why Match_clear refuses const lists and singlets.
void Native_clear(CMacroProgram& program, CMacroList*) { program.GetArgument(0).Clear(); }

void Native_size(CMacroProgram& program, CMacroList* result) {
  // A point list holds three reals a point.
  const CMacroList& list = program.GetArgument(0);
  const int perElement = list.GetBase() == CMacroType::Point ? 3 : 1;
  // Two points are stored as six reals, so the size is 6 / 3 = 2.
  SetResult(result, static_cast<std::int32_t>(list.GetCount() / perElement));
}

static void MinMax(CMacroProgram& program, CMacroList* result, bool wantMax) {
  // The matcher gave the result the first argument's base, so it tells which accessor fits both
  // arguments.
  const int base = result->GetBase();
  if (base == CMacroType::Int) {
    const std::int32_t a = IntArgument(program, 0), b = IntArgument(program, 1);
    SetResult(result, wantMax ? (a < b ? b : a) : (b < a ? b : a));
  } else if (base == CMacroType::Real) {
    const double a = RealArgument(program, 0), b = RealArgument(program, 1);
    // On a tie or with a NaN the comparison is false and the first argument is returned: max(NaN,
    // 1.0) is NaN, but max(1.0, NaN) is 1.0.
    SetResult(result, wantMax ? (a < b ? b : a) : (b < a ? b : a));
  } else {
    program.Require(false);
  }
}

void Native_min(CMacroProgram& program, CMacroList* result) { MinMax(program, result, false); }
void Native_max(CMacroProgram& program, CMacroList* result) { MinMax(program, result, true); }

void Native_inch(CMacroProgram& program, CMacroList* result) {
  const CMacroList& inches = program.GetArgument(0);
  program.Require(inches.GetBase() == CMacroType::Real && result->GetBase() == CMacroType::Real);
  // The result must not be the argument's own list, or this would empty the input before the loop
  // reads it.
  result->Clear();
  for (int i = 0; i < inches.GetCount(); ++i) result->AddReal(inches.GetReal(i) * 25.4);
}

void Native_GetSinglet(CMacroProgram& program, CMacroList* result) {
  const CMacroList& list = program.GetArgument(0);
  const std::int32_t index = IntArgument(program, 1);
  // The index is checked before any element is read, and it counts points, not reals, in a point
  // list.
  program.Require(ValidIndex(list, index) && list.GetBase() == result->GetBase());
  result->Clear();
  switch (list.GetBase()) {
    case CMacroType::Bool: result->AddBool(list.GetBool(index)); break;
    case CMacroType::Int: result->AddInt(list.GetInt(index)); break;
    case CMacroType::Entity: result->AddEntity(list.GetEntity(index)); break;
    case CMacroType::Real: result->AddReal(list.GetReal(index)); break;
    case CMacroType::String: result->AddString(list.GetString(index)); break;
    case CMacroType::Point:
      // Index 1 reads reals 3, 4 and 5. The int products cannot overflow, as ValidIndex has
      // already placed 3 * index + 2 below the count.
      result->AddPoint(list.GetReal(3 * index), list.GetReal(3 * index + 1), list.GetReal(3 * index + 2));
      break;
    default: program.Require(false);
  }
}

void Native_SetSinglet(CMacroProgram& program, CMacroList*) {
  CMacroList& list = program.GetArgument(0);
  const CMacroList& value = program.GetArgument(2);
  program.Require(value.GetBase() == list.GetBase());
  const std::int32_t index = IntArgument(program, 1);
  // The value must hold exactly one element, which is three reals for a point and one entry
  // otherwise.
  program.Require(value.GetCount() == (list.GetBase() == CMacroType::Point ? 3 : 1) && ValidIndex(list, index));
  // Made unsigned only after ValidIndex has ruled out negatives, which would turn into huge
  // positions.
  const auto at = static_cast<std::size_t>(index);
  switch (list.GetBase()) {
    case CMacroType::Bool:
    case CMacroType::Int:
    // Bool, int and entity elements share the word array, so a single GetInt serves all three.
    case CMacroType::Entity: list.Words()[at] = value.GetInt(0); break;
    case CMacroType::Real: list.Reals()[at] = value.GetReal(0); break;
    case CMacroType::String: list.Strings()[at] = value.GetString(0); break;
    case CMacroType::Point:
      // Index 2 overwrites reals 6, 7 and 8.
      for (std::size_t k = 0; k < 3; ++k) list.Reals()[3 * at + k] = value.GetReal(static_cast<int>(k));
      break;
    default: program.Require(false);
  }
}
