// Rotary angles A, B and C (degrees, about X, Y and Z) as macros see them: tool axes and axis frames, the angles
// seen through a work plane, display angles in a machine's preferred rotary pair, and their label text.

#include "Geometry/Quaternion.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/NumericHelpers.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"
#include "Tessellation/Entities/WorkPlane.h"

namespace {

// Work planes arrive as a flat list of reals, five to a step: 10 reals make two steps, while 7 are
// refused by ReadWorkPlane.
constexpr int kWorkPlaneGroup = 5;

// Macros pass degrees, while the quaternion code takes radians. SetAnglesResult converts the other
// way, so a native that uses both must not convert again in between.
CRotationAngles ToRadians(double a, double b, double c) {
  return {DegreesToRadians(a), DegreesToRadians(b), DegreesToRadians(c)};
}

void SetAnglesResult(CMacroList* result, const CRotationAngles& radians) {
  SetRealsResult(result, {RadiansToDegrees(radians.a), RadiansToDegrees(radians.b), RadiansToDegrees(radians.c)});
}

// The preferred rotary pair of a machine picks among equivalent angle triples; the texts are case-sensitive.
int RotationModelFromText(const CString& text) {
  // Any other text, including "ba" or an empty one, gives 0, the model that the conversions
  // without a machine preference pass directly.
  if (text == CString(u"BA")) return 3;
  if (text == CString(u"AC")) return 2;
  if (text == CString(u"CB")) return 6;
  return 0;
}

// A negative repeatIndex means that the macro function has no repeat argument, and the steps are
// applied with a repeat of 1. An empty list also meets the group check, since 0 is a multiple of
// five.
void ReadWorkPlane(CMacroProgram& program, int index, int repeatIndex, CTessWorkPlane& plane) {
  const CMacroList& list = ListArgument(program, index, CMacroType::Real);
  program.Require(list.GetCount() % kWorkPlaneGroup == 0);
  const int repeat = repeatIndex < 0 ? 1 : IntArgument(program, repeatIndex);
  CWorkPlaneTransform steps;
  steps.SetFromValues(list.Reals());
  plane.SetTransformSteps(steps, repeat);
}

// Builds the rotation from the angles in their usual order and reads it back in the reversed
// order, with the model choosing among equivalent triples.
CRotationAngles DisplayAngles(double a, double b, double c, const CString& model) {
  return CQuaternion(ToRadians(a, b, c)).ToRotationAnglesReversed(RotationModelFromText(model));
}

}  // namespace

// The tool axis is the Z axis of the rotated frame, so angles of 0, 0, 0 give (0, 0, 1).
void Native_ABCToToolAxis(CMacroProgram& program, CMacroList* result) {
  const double a = RealArgument(program, 0), b = RealArgument(program, 1), c = RealArgument(program, 2);
  SetPointResult(result, CQuaternion(ToRadians(a, b, c)).AxisZ());
}

void Native_ABCToAxes(CMacroProgram& program, CMacroList* result) {
  const double a = RealArgument(program, 0), b = RealArgument(program, 1), c = RealArgument(program, 2);
  const CQuaternion q(ToRadians(a, b, c));
  // AddPoint appends, so old contents must go first. The macro then finds exactly three points, in
  // the order X, Y, Z.
  result->Clear();
  for (const CVector3d& axis : {q.AxisX(), q.AxisY(), q.AxisZ()}) result->AddPoint(axis.x, axis.y, axis.z);
}

void Native_ToolAxisToABC(CMacroProgram& program, CMacroList* result) {
  const CVector3d axis = VectorArgument(program, 0);
  // A direction alone says nothing about the turn around itself. The quaternion built from the
  // axis and Z settles that freedom, so angles sent through ABCToToolAxis and back may return as a
  // different triple.
  SetAnglesResult(result, CQuaternion(axis, CVector3d(0.0, 0.0, 1.0)).ToRotationAngles(0));
}

void Native_AxesToABC(CMacroProgram& program, CMacroList* result) {
  const CVector3d x = VectorArgument(program, 0), y = VectorArgument(program, 1), z = VectorArgument(program, 2);
  // The conjugate is the inverse rotation of a unit quaternion. The angles are read from that
  // inverse here and in rTransformABC, so both places must keep the same convention or their
  // angles would turn in opposite senses.
  SetAnglesResult(result, CQuaternion::FromFrame(x, y, z).Conjugate().ToRotationAngles(0));
}

void Native_rTransformVec(CMacroProgram& program, CMacroList* result) {
  const CVector3d direction = VectorArgument(program, 0);
  CTessWorkPlane plane;
  ReadWorkPlane(program, 1, -1, plane);
  SetPointResult(result, plane.TransformDirectionSnapped(direction));
}

void Native_rTransformVecEx(CMacroProgram& program, CMacroList* result) {
  const CVector3d direction = VectorArgument(program, 0);
  CTessWorkPlane plane;
  ReadWorkPlane(program, 1, 2, plane);
  SetPointResult(result, plane.TransformDirectionSnapped(direction));
}

// Turns the angles into a frame, carries its three axes through the work plane and reads the
// angles back from the result.
void Native_rTransformABC(CMacroProgram& program, CMacroList* result) {
  const double a = RealArgument(program, 0), b = RealArgument(program, 1), c = RealArgument(program, 2);
  CTessWorkPlane plane;
  ReadWorkPlane(program, 3, 4, plane);
  const CQuaternion q(ToRadians(a, b, c));
  CVector3d x = plane.TransformDirectionSnapped(q.AxisX());
  const CVector3d y = plane.TransformDirectionSnapped(q.AxisY());
  const CVector3d z = plane.TransformDirectionSnapped(q.AxisZ());
  // A mirroring work plane turns the frame left-handed; flipping X makes it a rotation again.
  if (plane.GetDeterminant() < 0.0) x = -x;
  CRotationAngles angles = CQuaternion::FromFrame(x, y, z).Conjugate().ToRotationAngles(0);
  // With zero angles, a work plane turned only about Z would otherwise report its own turn as C.
  // That case gives 0, 0, 0 instead; any tilt in A or B keeps C as computed.
  if (a == 0.0 && b == 0.0 && c == 0.0 && angles.a == 0.0 && angles.b == 0.0) angles.c = 0.0;
  SetAnglesResult(result, angles);
}

void Native_GetABCRotation(CMacroProgram& program, CMacroList* result) {
  const double a = RealArgument(program, 0), b = RealArgument(program, 1), c = RealArgument(program, 2);
  const bool global = BoolArgument(program, 3);
  // Local angles go back untouched, without a trip through the quaternion that could round them or
  // pick another equivalent triple.
  if (!global) {
    SetRealsResult(result, {a, b, c});
    return;
  }
  // Takes the angles as a reversed-order triple and expresses the same rotation in the usual
  // order, the opposite direction to DisplayAngles.
  SetAnglesResult(result, CQuaternion::FromReversedAngles(ToRadians(a, b, c)).ToRotationAngles(0));
}

void Native_GetDisplayRotation(CMacroProgram& program, CMacroList* result) {
  const double a = RealArgument(program, 0), b = RealArgument(program, 1), c = RealArgument(program, 2);
  const bool global = BoolArgument(program, 3);
  const CString& model = StringArgument(program, 4);
  if (!global) {
    SetRealsResult(result, {a, b, c});
    return;
  }
  SetAnglesResult(result, DisplayAngles(a, b, c, model));
}

void Native_ABCRotationLabel(CMacroProgram& program, CMacroList* result) {
  const double a = RealArgument(program, 0), b = RealArgument(program, 1), c = RealArgument(program, 2);
  const bool global = BoolArgument(program, 3);
  const CString& model = StringArgument(program, 4);
  const int decimals = IntArgument(program, 5);
  const CString& separator = StringArgument(program, 6);
  const bool brackets = BoolArgument(program, 7);
  // No rotation means no label at all, not even empty brackets.
  if (a == 0.0 && b == 0.0 && c == 0.0) {
    SetResult(result, CString());
    return;
  }
  // The separator is the decimal mark inside each number, not the text between the angles.
  const auto number = [&](double value) { return FormatReal(value, decimals, false, separator.str(), true, false); };
  // The opening bracket brings its own leading space, so the label can directly follow other text.
  CString label(brackets ? u" [" : u"");
  if (!global) {
    label += u"A" + number(a) + u" B" + number(b) + u" C" + number(c);
  } else {
    // Global labels list C, B, A, the reverse of the local form, and show the display angles
    // rather than the ones passed in.
    const CRotationAngles display = DisplayAngles(a, b, c, model);
    label += u"C" + number(RadiansToDegrees(display.c)) + u" B" + number(RadiansToDegrees(display.b)) + u" A" +
             number(RadiansToDegrees(display.a));
  }
  if (brackets) label += u"]";
  SetResult(result, label);
}

// The id is computed from the cycle, so the names must stay consecutive in cycle order: cycle 3
// gives 992, while 8 and -1 both give 989, the same as cycle 0.
void Native_DrillingCycleName(CMacroProgram& program, CMacroList* result) {
  const int cycle = IntArgument(program, 0);
  // Cycles 0 to 7 have names 989 to 996; anything else is shown as spot drilling.
  const int id = cycle >= 0 && cycle <= 7 ? 989 + cycle : 989;
  SetResult(result, LoadResourceString(id));
}
