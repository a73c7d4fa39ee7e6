// Validators of plan parameters: each answers whether a value is acceptable and, when it is not, hands the
// message to the running program's DDV_Fail, whose definition decides whether it is logged or shown.

#include <cmath>
#include <string_view>

#include "Runtime/LengthUnits.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/NumericHelpers.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"

namespace {

// Widens the inclusive limits on reals, so that rounding does not reject a value meant to equal
// its limit. With a minimum of 5, 4.999999995 passes and 4.99999998 fails.
constexpr double kInclusiveTolerance = 1e-8;

// The values are ids handed to LoadResourceString, so they must match the string resources and
// cannot be renumbered here alone.
enum ValidatorMessage : int {
  GreaterThan = 68,
  LessThan = 69,
  AtLeast = 70,
  AtMost = 71,
  Range = 61715,
  HolderFirstZ = 7265,
  HolderDiameter = 7266,
  HolderZDecreases = 7267,
  HolderTooManyDiameters = 7268,
  HolderPairs = 7270,
  FlatRadiusNegative = 6879,
  NegativeThickness = 7132,
};

// Uses the configured decimal separator, so that limits in a message look like the numbers the
// user types.
CString LimitText(double limit) { return FormatReal(limit, 15, false, GetDecimalSeparator().str(), true, false); }

// The message inserts are numbered (%1, %2) so that translations may reorder them.
CString InsertLimits(CString text, const CString& first, const CString& second) {
  // The inserted texts are formatted numbers without a percent sign, so the second replacement
  // cannot hit what the first one put in.
  text.Replace(u"%1", first.str());
  text.Replace(u"%2", second.str());
  return text;
}

// The function is looked up in the running program at each failure. If the program does not define
// it, the message is dropped, but the validator still answers false.
void CallFail(CMacroProgram& program, const CString& message) {
  const CMacroFunctionHandle fail = program.FindFunction(u"DDV_Fail");
  if (!fail) return;
  CMacroList text(CMacroType::String, false);
  text.AddString(message);
  CMacroList* arguments[] = {&text};
  // A refused call has logged why; the validation fails either way.
  static_cast<void>(program.CallFunctionHandle(fail, nullptr, arguments));
}

// Messages with one limit leave second at its default; its text is used only where the message
// contains %2.
void ReportFailure(CMacroProgram& program, int id, double first, double second = 0.0) {
  CallFail(program, InsertLimits(LoadResourceString(id), LimitText(first), LimitText(second)));
}

void ReportMessage(CMacroProgram& program, int id) { CallFail(program, LoadResourceString(id)); }

// With a length unit scale of 25.4, a limit of 50.8 mm is reported as 2.
double InUnits(double millimetres) { return millimetres / static_cast<double>(GetLengthUnitScale()); }

// The caller has already compared the values, so accepted is settled before any macro code runs.
// DDV_Fail can report the failure but cannot change the answer.
void Validate(CMacroProgram& program, CMacroList* result, bool accepted, int id, double first, double second = 0.0) {
  // The report runs macro code; the result is written after it so that nothing it does can touch the value.
  if (!accepted) ReportFailure(program, id, first, second);
  SetResult(result, accepted);
}

}  // namespace

void Native_DDV_MinInt(CMacroProgram& program, CMacroList* result) {
  const int value = IntArgument(program, 0), limit = IntArgument(program, 1);
  Validate(program, result, value >= limit, AtLeast, limit);
}
void Native_DDV_MaxInt(CMacroProgram& program, CMacroList* result) {
  const int value = IntArgument(program, 0), limit = IntArgument(program, 1);
  Validate(program, result, value <= limit, AtMost, limit);
}
// The Ex validators exclude the limit itself: 5 against a limit of 5 fails here but passes
// DDV_MinInt.
void Native_DDV_MinIntEx(CMacroProgram& program, CMacroList* result) {
  const int value = IntArgument(program, 0), limit = IntArgument(program, 1);
  Validate(program, result, value > limit, GreaterThan, limit);
}
void Native_DDV_MaxIntEx(CMacroProgram& program, CMacroList* result) {
  const int value = IntArgument(program, 0), limit = IntArgument(program, 1);
  Validate(program, result, value < limit, LessThan, limit);
}
// Both ends are allowed. If low is greater than high, no value is accepted.
void Native_DDV_MinMaxInt(CMacroProgram& program, CMacroList* result) {
  const int value = IntArgument(program, 0), low = IntArgument(program, 1), high = IntArgument(program, 2);
  Validate(program, result, low <= value && value <= high, Range, low, high);
}

void Native_DDV_MinReal(CMacroProgram& program, CMacroList* result) {
  const double value = RealArgument(program, 0), limit = RealArgument(program, 1);
  Validate(program, result, value + kInclusiveTolerance >= limit, AtLeast, limit);
}
void Native_DDV_MaxReal(CMacroProgram& program, CMacroList* result) {
  const double value = RealArgument(program, 0), limit = RealArgument(program, 1);
  Validate(program, result, value - kInclusiveTolerance <= limit, AtMost, limit);
}
void Native_DDV_MinRealEx(CMacroProgram& program, CMacroList* result) {
  const double value = RealArgument(program, 0), limit = RealArgument(program, 1);
  Validate(program, result, value > limit, GreaterThan, limit);
}
void Native_DDV_MaxRealEx(CMacroProgram& program, CMacroList* result) {
  const double value = RealArgument(program, 0), limit = RealArgument(program, 1);
  Validate(program, result, value < limit, LessThan, limit);
}
void Native_DDV_MinMaxReal(CMacroProgram& program, CMacroList* result) {
  const double value = RealArgument(program, 0), low = RealArgument(program, 1), high = RealArgument(program, 2);
  // The tolerance applies at both ends, so a range of 0 to 10 accepts 10.000000005 but not
  // 10.00000002.
  Validate(program, result, value + kInclusiveTolerance >= low && value - kInclusiveTolerance <= high, Range, low, high);
}

// Distances compare in millimetres and report their limits in the user's length unit.
void Native_DDV_MinDistance(CMacroProgram& program, CMacroList* result) {
  const double value = RealArgument(program, 0), limit = RealArgument(program, 1);
  // Only the reported limit is converted. Converting before the comparison would make the
  // tolerance depend on the user's length unit.
  Validate(program, result, value + kInclusiveTolerance >= limit, AtLeast, InUnits(limit));
}
void Native_DDV_MaxDistance(CMacroProgram& program, CMacroList* result) {
  const double value = RealArgument(program, 0), limit = RealArgument(program, 1);
  Validate(program, result, value - kInclusiveTolerance <= limit, AtMost, InUnits(limit));
}
void Native_DDV_MinDistanceEx(CMacroProgram& program, CMacroList* result) {
  const double value = RealArgument(program, 0), limit = RealArgument(program, 1);
  Validate(program, result, value > limit, GreaterThan, InUnits(limit));
}
void Native_DDV_MaxDistanceEx(CMacroProgram& program, CMacroList* result) {
  const double value = RealArgument(program, 0), limit = RealArgument(program, 1);
  Validate(program, result, value < limit, LessThan, InUnits(limit));
}
void Native_DDV_MinMaxDistance(CMacroProgram& program, CMacroList* result) {
  const double value = RealArgument(program, 0), low = RealArgument(program, 1), high = RealArgument(program, 2);
  Validate(program, result, value + kInclusiveTolerance >= low && value - kInclusiveTolerance <= high, Range,
           InUnits(low), InUnits(high));
}

void Native_DDV_ToolHolderDefinition(CMacroProgram& program, CMacroList* result) {
  // A copy, because reject runs macro code in the middle of the loop and the values must not
  // change under it.
  const std::vector<double> values = ListArgument(program, 0, CMacroType::Real).Reals();
  bool accepted = true;
  // Rejecting does not stop the check, so one definition can produce several messages, even
  // several for the same pair.
  const auto reject = [&](int id) {
    ReportMessage(program, id);
    accepted = false;
  };
  // An odd count ends the check here. The code below reads the list as pairs of diameter and Z and
  // relies on i + 1 being in range.
  if (values.size() % 2 != 0) {
    reject(HolderPairs);
  } else if (!values.empty()) {
    // The first pair must lie at Z 0; later heights may stay level or rise, but not fall.
    if (values[1] != 0.0) reject(HolderFirstZ);
    int run = 1;
    for (std::size_t i = 2; i < values.size(); i += 2) {
      const double d = values[i], z = values[i + 1], previousZ = values[i - 1];
      if (d <= 0.0) reject(HolderDiameter);
      if (z < previousZ) reject(HolderZDecreases);
      // Counts successive pairs at the same Z. Two diameters at one height form a step, and a
      // third is refused: heights 0, 10, 10, 10 give runs of 1, 1, 2, 3, so the last pair is
      // rejected.
      run = z != previousZ ? 1 : run + 1;
      if (run > 2) reject(HolderTooManyDiameters);
    }
  }
  SetResult(result, accepted);
}

void Native_DDV_XYThickness(CMacroProgram& program, CMacroList* result) {
  const double xyThickness = RealArgument(program, 0);
  const bool restrainNegative = BoolArgument(program, 1);
  const double cutterDiameter = RealArgument(program, 2);
  const double zThickness = RealArgument(program, 3);
  const double cornerRadius = RealArgument(program, 4);
  const double taper = DegreesToRadians(RealArgument(program, 5));
  // Radius of the flat part of the cutter's end, left after the corner radius and taper are taken
  // into account. Without taper it is half the diameter minus the corner radius: diameter 10 with
  // corner 5 gives 0 and passes, while corner 6 gives -1 and fails. This test applies whatever
  // restrainNegative says.
  const double flatRadius = cutterDiameter / 2.0 + cornerRadius * (std::tan(taper) - 1.0 / std::cos(taper));
  if (flatRadius + 1e-6 < 0.0) {
    ReportMessage(program, FlatRadiusNegative);
    SetResult(result, false);
    return;
  }
  // A negative thickness is acceptable as far as the corner radius can absorb it. With corner 2,
  // an XY of -1 and a Z of 0 pass, since -1 - 0 + 2 is 1; a Z of 2 fails, since -1 - 2 + 2 is -1.
  const bool thicknessOk = xyThickness + cornerRadius + 1e-6 >= 0.0 && zThickness + cornerRadius + 1e-6 >= 0.0 &&
                           xyThickness - zThickness + cornerRadius + 1e-6 >= 0.0;
  // Without restrainNegative the thickness result is ignored and the values are accepted.
  if (restrainNegative && !thicknessOk) {
    ReportMessage(program, NegativeThickness);
    SetResult(result, false);
    return;
  }
  SetResult(result, true);
}
