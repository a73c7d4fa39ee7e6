// The kernel's walk of a Type 3 or 4 macro post: the tape file, each toolpath plan, each frag and each move
// through the post's callbacks; arcs in the forms the post defines, otherwise as chords; drilling toolpaths as
// batches of holes per clearance level.

#include <cmath>

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Geometry/AngleConstants.h"
#include "Geometry/Curves/HelicalArc.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Macro/MacroList.h"
#include "Macro/MacroProgram.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "PlanFramework/PlanParameter.h"
#include "Post/MacroPostProcessor.h"
#include "Post/ToolpathPlanName.h"
#include "Runtime/Ids.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"

// The order must match the Callback enumeration: BindCallbacks looks up the function for slot i
// under name i, and error messages take the name by the same index. A name put in the wrong place
// would bind a script function to a call with different arguments.
const std::array<const char16_t*, CMacroPostProcessor::kCallbackCount> CMacroPostProcessor::kCallbackNames = {
    u"ppTapefile", u"ppTapefileBegin", u"ppTapefileEnd", u"ppToolpath", u"ppToolpathBegin", u"ppToolpathEnd",
    u"ppFrag", u"ppFragBegin", u"ppFragEnd", u"ppSetFeedrate", u"ppSetClearanceLevel", u"ppGoto", u"ppGeneralArc",
    u"ppGotoHArc", u"ppGotoHArcBegin", u"ppGotoHArcEnd", u"ppGotoHelix", u"ppGotoHelixBegin", u"ppGotoHelixEnd",
    u"ppGotoVArc", u"ppGotoVArcBegin", u"ppGotoVArcEnd", u"ppCycleSpotDrilling", u"ppCycleSpotDrillingWithDwell",
    u"ppCycleDeepDrilling", u"ppCycleFastDeepDrilling", u"ppCycleReaming", u"ppCycleReamingWithDwell",
    u"ppCycleBoring", u"ppCycleFineBoring", u"ppCycleTapping",
};

namespace {

// The second number is the one scripts know as plantypeDrillingCycleLinker in the constants
// compiled before them; the two have to stay equal.
constexpr std::int32_t kDrillingCyclePlan = 5222;
constexpr std::int32_t kDrillingCycleLinking = 5223;
// An arc of about half a turn or more goes to the post in pieces: a piece's sweep and sense then follow from
// its points.
const double kLargestArcPiece = 179.0 * kPi / 180.0;

// These helpers wrap plain values in the list form that script functions take. Callers keep the
// result in a named variable, because the callbacks are handed pointers to the lists.
CMacroList Points(std::initializer_list<CVector3d> points) {
  CMacroList list(CMacroType::Point, false);
  for (const CVector3d& p : points) list.AddPoint(p.x, p.y, p.z);
  return list;
}
CMacroList Reals(std::initializer_list<double> values) {
  CMacroList list(CMacroType::Real, false);
  for (const double v : values) list.AddReal(v);
  return list;
}
CMacroList Bools(bool value) {
  CMacroList list(CMacroType::Bool, false);
  list.AddBool(value);
  return list;
}
CMacroList Entities(CEntityKey key) {
  CMacroList list(CMacroType::Entity, false);
  list.AddEntity(key.Value());
  return list;
}

// When start, centre and end lie on one line, as in an exact half turn, their cross product has no
// length; the fallback avoids a division by zero.
CVector3d UnitOr(const CVector3d& v, const CVector3d& fallback) {
  const double length = std::sqrt(v.Dot(v));
  return length > 0.0 ? v / length : fallback;
}

double DegreesToRadiansOf(double degrees) { return degrees * kPi / 180.0; }

// A parameter the plan cannot give (not declared, or failing to evaluate) takes the fallback.
template <class T>
T PlanValue(EvaPlan& plan, ParameterId id, T fallback) {
  T value = fallback;
  try {
    // The fallback is returned rather than value, since a call that fails may already have changed
    // value.
    if (!plan.GetParameter(id, value)) return fallback;
  } catch (const CException&) {
    return fallback;
  }
  return value;
}

// The arc callbacks answer whether the kernel is still to write the arc as chords: their false means the post
// wrote it, not that it failed.
bool AnswersForTheArc(CMacroPostProcessor::Callback callback) {
  // Only the callbacks that can take over an arc whole are listed. The Begin and End arc callbacks
  // are not: a false from one of them is a failure like that of any other callback.
  return callback == CMacroPostProcessor::kGotoHArc || callback == CMacroPostProcessor::kGotoHelix ||
         callback == CMacroPostProcessor::kGotoVArc;
}

CString NumberOrWhatItIs(double value) {
  if (std::isnan(value)) return u"nan";
  if (std::isinf(value)) return value < 0 ? u"-inf" : u"inf";
  return FormatRealConstant(value);
}

// The reals and points among `arguments` as text, when one of their numbers is not finite; else empty. A
// control reads a word without its number as the number it last had, or refuses the program.
CString NonFiniteArgumentsText(std::initializer_list<CMacroList*> arguments) {
  // The numbers are checked first and formatted in a second pass, so the usual call with finite
  // values builds no text. Once one value is bad, all reals and points are listed to show it in
  // context: a point of nan, inf, -inf followed by a real nan gives "(nan, inf, -inf), nan".
  bool nonFinite = false;
  for (const CMacroList* list : arguments)
    if (CMacroList::UsesReals(list->GetBase()))
      for (const double value : list->Reals()) nonFinite = nonFinite || !std::isfinite(value);
  if (!nonFinite) return CString();
  CString text;
  for (const CMacroList* list : arguments) {
    if (!CMacroList::UsesReals(list->GetBase())) continue;
    const std::vector<double>& values = list->Reals();
    // A point list stores three reals per point, so they are taken in threes and put in brackets;
    // a real list goes one by one.
    const std::size_t group = list->GetBase() == CMacroType::Point ? 3 : 1;
    for (std::size_t i = 0; i < values.size(); i += group) {
      if (!text.IsEmpty()) text += u", ";
      if (group == 3) text += u"(";
      for (std::size_t k = i; k < i + group && k < values.size(); ++k)
        text += (k > i ? u", " : u"") + NumberOrWhatItIs(values[k]);
      if (group == 3) text += u")";
    }
  }
  return text;
}

}  // namespace

bool CMacroPostProcessor::CallCallback(Callback callback, CMacroList* result, std::initializer_list<CMacroList*> arguments) {
  const CMacroFunctionHandle& handle = callbacks_[callback];
  // Comes before the check for finite numbers, so values meant for a callback the script lacks
  // can't stop the walk.
  if (!handle) return true;
  if (const CString values = NonFiniteArgumentsText(arguments); !values.IsEmpty()) {
    if (failedCallback_.IsEmpty()) {
      failedCallback_ = kCallbackNames[callback];
      nonFiniteValues_ = values;
    }
    return false;
  }
  // A callback that returns a value the walk does not ask for still needs a place to put it.
  std::unique_ptr<CMacroList> scratch;
  // For a function without a return value the caller's list stays untouched. Callers can tell: the
  // arc writers take an empty list as failure, while the drilling cycle accepts it as success.
  if (!handle.function->ReturnsValue()) result = nullptr;
  if (!result && handle.function->ReturnsValue()) {
    const int base = handle.function->GetReturnType().GetBase();
    scratch = std::make_unique<CMacroList>(base, handle.function->GetReturnType().IsSorted());
    result = scratch.get();
  }
  // The caller may pass a list that already holds answers, as the drilling walk does with one list
  // for all its cycles. Only an answer added by this call is judged, so an earlier one isn't
  // counted against it.
  const int before = result ? result->GetCount() : 0;
  bool succeeded =
      program_->CallFunctionHandle(handle, result, std::span<CMacroList* const>(arguments.begin(), arguments.size()));
  // A post function that answers false has not written what it was handed: the program would miss it.
  if (succeeded && result && !AnswersForTheArc(callback) && result->GetBase() == CMacroType::Bool &&
      result->GetCount() > before && !result->GetBool(result->GetCount() - 1))
    succeeded = false;
  // The first failure is kept, so a later one can't hide the callback that really stopped the
  // walk.
  if (!succeeded && failedCallback_.IsEmpty()) failedCallback_ = kCallbackNames[callback];
  return succeeded;
}

void CMacroPostProcessor::LogStopped(CEntityKey toolpathPlan) const {
  if (!database_) return;
  // The key is null when the walk stopped outside a toolpath, in the callbacks for the whole tape
  // file.
  const CString toolpath = toolpathPlan.IsNull() ? CString() : ToolpathPlanName(database_, toolpathPlan);
  CString text;
  // Tested first because a call refused for its numbers also sets failedCallback_, and the message
  // with the values says more. With neither set, the walk stopped without a failing callback, for
  // instance on a drilling cycle type it doesn't handle, and the message names only post and
  // toolpath.
  if (!nonFiniteValues_.IsEmpty())
    text = FormatResourceString(MessageId::PostValueNotFinite, Name(), toolpath.IsEmpty() ? Name() : toolpath,
                                failedCallback_, nonFiniteValues_);
  else if (failedCallback_.IsEmpty())
    text = FormatResourceString(MessageId::ToolpathNotWritten, Name(), toolpath);
  else if (toolpathPlan.IsNull())
    text = FormatResourceString(MessageId::PostFunctionFailed, Name(), failedCallback_);
  else
    text = FormatResourceString(MessageId::PostFunctionFailedAt, Name(), toolpath, failedCallback_);
  database_->LogLine(LogSeverity::Error, text);
}

// Without rotation the point comes back unchanged, so coordinates pick up no rounding from the
// quaternion.
CVector3d CMacroPostProcessor::Rotated(const CVector3d& p) const { return rotation_.IsIdentity() ? p : rotation_.Rotate(p); }

bool CMacroPostProcessor::BindCallbacks(CProgressScope& progress, const EntityList& toolpaths, int units,
                                        const CString& fileName) {
  // Looked up anew for each run. A name the script doesn't define leaves an empty handle, and the
  // walk tests those handles to choose between handing over a whole level and breaking it down.
  for (int i = 0; i < kCallbackCount; ++i) callbacks_[static_cast<std::size_t>(i)] = program_->FindFunction(kCallbackNames[static_cast<std::size_t>(i)]);
  arcTolerance_ = kDefaultArcTolerance;
  // The script may set its own chord tolerance, but only as a single real. A variable of another
  // type or with several values is passed over and the default of 0.01 stands.
  if (const CMacroList* tolerance = program_->FindGlobal(u"rArcLinearisationTolerance");
      tolerance && tolerance->GetBase() == CMacroType::Real && tolerance->GetCount() == 1)
    arcTolerance_ = tolerance->GetReal(0);
  bool written = false;
  try {
    written = WriteTapefile(progress, toolpaths, units, fileName);
  } catch (...) {
    // Files opened by the script are given up before the exception leaves, whether it is a stop
    // request or an error.
    program_->Reset(CMacroProgram::OpenOutputs::GiveUp);
    throw;
  }
  // A walk that stopped half-way leaves an incomplete program: the plan fails with it, and the old tape stays.
  program_->Reset(written ? CMacroProgram::OpenOutputs::Close : CMacroProgram::OpenOutputs::GiveUp);
  return written;
}

// Runs the outermost level: one opening call, each toolpath in turn, one closing call. The first
// failure ends the loop, skips the closing call and is logged once, here, so the levels below only
// need to return false.
bool CMacroPostProcessor::WriteTapefile(CProgressScope& progress, const EntityList& toolpaths, int units,
                                        const CString& fileName) {
  CMacroList list(CMacroType::Entity, false), unitList(CMacroType::Int, false), names(CMacroType::String, false);
  for (const CEntityKey key : toolpaths) list.AddEntity(key.Value());
  unitList.AddInt(units);
  names.AddString(fileName);
  // Both texts describe the first failure of one run, and CallCallback writes them only while they
  // are empty; left over from an earlier run, they would be reported for this one.
  failedCallback_ = CString();
  nonFiniteValues_ = CString();
  // A script that defines ppTapefile takes on the entire job. No other callback is made from here,
  // and the toolpaths are not opened.
  if (callbacks_[kTapefile]) {
    const bool written = CallCallback(kTapefile, nullptr, {&list, &unitList, &names});
    if (!written) LogStopped(CEntityKey());
    return written;
  }
  bool r = CallCallback(kTapefileBegin, nullptr, {&list, &unitList, &names});
  // Set only when a toolpath fails. If the opening or closing callback fails it stays null, and
  // the message then names no toolpath.
  CEntityKey stoppedAt;
  const int n = toolpaths.GetCount();
  for (int i = 0; i < n && r; ++i) {
    CProgressScope stage =
        CProgressScope::ConstructStage(progress, MessageId::MainStage, static_cast<float>(i + 1) / n);
    r = WriteToolpath(stage, toolpaths[i]);
    stage.Finish();
    if (!r) stoppedAt = toolpaths[i];
  }
  if (r) r = CallCallback(kTapefileEnd, nullptr, {&list, &unitList, &names});
  if (!r) LogStopped(stoppedAt);
  return r;
}

// Follows the plan to its output collection, reads the moves of all its members, adjusts their
// feed factors if the plan asks for it, and returns them grouped by frag for WriteFrag.
std::vector<PostFrag> CMacroPostProcessor::CollectToolpathMoves(CEntityKey toolpathPlan, CEntityKey linkingPlan) {
  CEntityKey outputKey;
  {
    CEntityHolderR<CPlanBase> plan(database_, toolpathPlan, true);
    outputKey = plan->GetOutputKey(ParameterId::Toolpath);
    // A plan without an output under the Toolpath parameter is taken by its first output instead.
    if (outputKey.IsNull() && !plan->Outputs().empty()) outputKey = plan->GetOutputKeyAt(0);
  }
  EntityList frags;
  {
    CEntityHolderR<CEntityCollection> collection(database_, outputKey, true);
    frags = collection->members;
  }
  std::vector<PostMove> moves = ReadFragMoves(database_, frags);
  EvaPlan plan(database_, toolpathPlan);
  FeedrateControl control;
  // A plan that doesn't know this parameter counts as not enabled, and the moves keep the feed
  // factors they were read with.
  control.enabled = PlanValue<bool>(plan, ParameterId::FeedrateControlEnabled, false);
  if (control.enabled) {
    control.cutterRadius = PlanValue<double>(plan, ParameterId::ToolCutterDiameter, 0.0) / 2.0;
    // The limits are given in percent and used as factors: the default maximum of 100 becomes 1.0,
    // which leaves the feed unreduced.
    control.minimum = PlanValue<double>(plan, ParameterId::FeedrateControlMin, 0.0) * 0.01;
    control.maximum = PlanValue<double>(plan, ParameterId::FeedrateControlMax, 100.0) * 0.01;
    control.areaClearanceScale = PlanValue<double>(plan, ParameterId::FeedrateControlAreaClearanceScaleFactor, 1.0);
    EvaPlan linking(database_, linkingPlan);
    // Direction and style belong to the linking plan, not to the toolpath plan the limits came
    // from. When a linking plan is posted directly, both keys are the same.
    control.linkDirectionStyle = PlanValue<std::int32_t>(linking, ParameterId::LinkDirectionStyle, 0);
    control.reverseDirection = PlanValue<bool>(linking, ParameterId::LinkReverseDirection, false);
    control.linkingPlanType = database_->GetEntityTypeNumber(linkingPlan);
    // The look-ahead works on the factors computed here, so the two calls can't change places.
    ComputeFeedrateFactors(control, moves);
    ApplyFeedrateLookAhead(control, moves);
  }
  return GroupPostMoves(std::move(moves));
}

bool CMacroPostProcessor::WriteToolpath(CProgressScope& progress, CEntityKey toolpathPlan) {
  CMacroList planList = Entities(toolpathPlan);
  // With ppToolpath defined the script handles the toolpath itself, so no frags are read and the
  // remaining levels are not entered.
  if (callbacks_[kToolpath]) return CallCallback(kToolpath, nullptr, {&planList});
  CEntityKey linkingPlan;
  {
    CEntityHolderR<CPlanBase> plan(database_, toolpathPlan, true);
    // A linking plan given as the toolpath plan is its own linking plan.
    linkingPlan = plan->HasInput(ParameterId::ToolpathIn) ? plan->GetInputKey(ParameterId::ToolpathIn) : toolpathPlan;
  }
  // Drilling is told apart by the linking plan's type number, since its holes go out as canned
  // cycles rather than as moves.
  if (database_->GetEntityTypeNumber(linkingPlan) == kDrillingCycleLinking)
    return WriteDrillingToolpath(progress, toolpathPlan, linkingPlan);
  const std::vector<PostFrag> frags = CollectToolpathMoves(toolpathPlan, linkingPlan);
  double a = 0.0, b = 0.0, c = 0.0;
  {
    EvaPlan plan(database_, toolpathPlan);
    a = DegreesToRadiansOf(PlanValue<double>(plan, ParameterId::ToolARotation, 0.0));
    b = DegreesToRadiansOf(PlanValue<double>(plan, ParameterId::ToolBRotation, 0.0));
    c = DegreesToRadiansOf(PlanValue<double>(plan, ParameterId::ToolCRotation, 0.0));
  }
  // Has to be set before the first call of Rotated below, and is replaced for each toolpath;
  // otherwise a toolpath would be turned by the angles of the one before it.
  rotation_ = CQuaternion(CRotationAngles(a, b, c));
  // A strategy that found nothing to machine leaves a toolpath without moves: the program has nothing of it,
  // and the rest of the program is written.
  if (frags.empty() || frags.front().moves.empty()) {
    if (database_)
      database_->LogLine(LogSeverity::Warning, FormatResourceString(MessageId::EmptyToolpathPosted,
                                                                    ToolpathPlanName(database_, toolpathPlan), Name()));
    return true;
  }
  CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::MainStage, 1.0f);
  CMacroList start = Points({Rotated(frags.front().moves.front().start)});
  bool s = CallCallback(kToolpathBegin, nullptr, {&planList, &start});
  // The new toolpath starts without a known position, so WriteFrag sends no joining move from the
  // end of the previous toolpath.
  haveLastPosition_ = false;
  lastPosition_ = CVector3d();
  for (std::size_t k = 0; k < frags.size() && s; ++k) {
    s = WriteFrag(frags[k], a, b, c);
    stage.SetProgress(static_cast<float>(k + 1) / static_cast<float>(frags.size()));
  }
  if (!s) return false;
  // The closing callback gets the end of the last move, turned like the points sent before it. It
  // isn't reached when a frag failed.
  CMacroList end = Points({Rotated(frags.back().moves.back().end)});
  return CallCallback(kToolpathEnd, nullptr, {&planList, &end});
}

// Expects a point that is already rotated. Moves, joining moves and chords of arcs all go out
// through here, so a failing ppGoto stops each of them in the same way.
bool CMacroPostProcessor::SendGoto(const CVector3d& point, double feed) {
  CMacroList p = Points({point}), f = Reals({feed});
  return CallCallback(kGoto, nullptr, {&p, &f});
}

bool CMacroPostProcessor::WriteFrag(const PostFrag& frag, double a, double b, double c) {
  CMacroList fragList = Entities(frag.key), ra = Reals({a}), rb = Reals({b}), rc = Reals({c});
  // The move between two frags is a move of the program like any other: a post that does not write it fails.
  if (haveLastPosition_ && !frag.moves.empty() && !(frag.moves.front().start == lastPosition_) &&
      !SendGoto(Rotated(frag.moves.front().start), frag.moves.front().feedFactor))
    return false;
  // Returns without recording a position, because the script writes the moves itself. For such a
  // post haveLastPosition_ stays false, and no joining moves are sent between its frags.
  if (callbacks_[kFrag]) return CallCallback(kFrag, nullptr, {&fragList, &ra, &rb, &rc});
  if (!CallCallback(kFragBegin, nullptr, {&fragList})) return false;
  for (const PostMove& move : frag.moves) {
    bool r = false;
    if (move.straight) {
      r = SendGoto(Rotated(move.end), move.feedFactor);
    } else {
      CVector3d normal;
      if (move.verticalArc)
        normal = UnitOr(CrossProduct(move.end - move.centre, move.start - move.centre), CVector3d());
      else
        normal = CVector3d(0.0, 0.0, move.clockwise ? -1.0 : 1.0);
      r = WriteArc(move, Rotated(normal), !move.helix);
    }
    if (!r) return false;
    haveLastPosition_ = true;
    lastPosition_ = move.end;
  }
  return CallCallback(kFragEnd, nullptr, {&fragList});
}

bool CMacroPostProcessor::WriteArc(const PostMove& move, const CVector3d& normal, bool planar) {
  const CVector3d start = Rotated(move.start), centre = Rotated(move.centre), end = Rotated(move.end);
  // Any other arc is passed on whole, without being divided.
  if (!move.horizontalArc) return WriteArcPiece(start, centre, end, move.radius, normal, planar, move.feedFactor);
  // A horizontal arc is sent in pieces below half a turn, each turning about the normal (up for
  // counter-clockwise) from its start.
  const CVector3d u = move.start - move.centre, v = move.end - move.centre;
  // The signed angle from start to end about the centre, between minus and plus half a turn,
  // counter-clockwise positive. For a clockwise arc the sign is turned, so a positive value means
  // that the short way is the way the arc goes.
  double sweep = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
  if (move.clockwise) sweep = -sweep;
  // A negative sweep means the arc takes the long way round: clockwise from (1, 0) to (0, 1) gives
  // 90, turned to -90, then 270 degrees. Equal start and end give 0, which becomes a full circle
  // rather than no move.
  if (sweep <= 1e-12) sweep += kTwoPi;
  // Rounding up keeps each piece within 179 degrees: a sweep of 90 stays one piece, 270 makes two
  // of 135, and a full circle makes three of 120.
  const int pieces = static_cast<int>(std::ceil(sweep / kLargestArcPiece));
  const double startAngle = std::atan2(u.y, u.x), turn = move.clockwise ? -1.0 : 1.0;
  CVector3d pieceStart = move.start;
  for (int i = 1; i <= pieces; ++i) {
    const double t = static_cast<double>(i) / pieces, angle = startAngle + turn * sweep * t;
    // Inner ends are computed on the circle, with z moving in proportion to the angle, so a helix
    // keeps its pitch across the pieces. The last piece takes the stored end itself, which leaves
    // no rounding gap before the next move.
    const CVector3d pieceEnd =
        i == pieces ? move.end
                    : CVector3d(move.centre.x + move.radius * std::cos(angle), move.centre.y + move.radius * std::sin(angle),
                                move.start.z + (move.end.z - move.start.z) * t);
    CVector3d pieceCentre = move.centre;
    // The centre is kept level with the start of each piece; on a helix it climbs along with the
    // pieces.
    pieceCentre.z = pieceStart.z;
    if (!WriteArcPiece(Rotated(pieceStart), Rotated(pieceCentre), Rotated(pieceEnd), move.radius, normal, planar,
                       move.feedFactor))
      return false;
    pieceStart = pieceEnd;
  }
  return true;
}

// Picks the form in which a piece goes to the post; points and normal are already rotated here.
// ppGeneralArc takes any arc and receives no feed. Without it, arcs about the z axis and planar
// arcs about a level axis have forms of their own, and anything else, such as an arc tilted by the
// tool rotation, becomes chords.
bool CMacroPostProcessor::WriteArcPiece(const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                                        double radius, const CVector3d& normal, bool planar, double feed) {
  if (callbacks_[kGeneralArc]) {
    CMacroList s = Points({start}), c = Points({centre}), e = Points({end}), r = Reals({radius}), n = Points({normal}),
               p = Bools(planar);
    return CallCallback(kGeneralArc, nullptr, {&s, &c, &e, &r, &n, &p});
  }
  // The comparison is exact, so a normal with even a tiny sideways component no longer counts as
  // horizontal.
  if (normal.x == 0.0 && normal.y == 0.0)
    return WriteHorizontalArc(start, centre, end, radius, normal.z < 0.0, !planar, feed);
  if (normal.z == 0.0 && planar) return WriteVerticalArc(start, centre, end, radius, normal, feed);
  return LinearizeArc(CHelicalArc(start, centre, end, radius, normal, planar), feed);
}

bool CMacroPostProcessor::WriteHorizontalArc(const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                                             double radius, bool clockwise, bool helix, double feed) {
  const CHelicalArc arc(start, centre, end, radius, CVector3d(0.0, 0.0, 1.0), !helix);
  // The sweep about +z from start to end; a clockwise piece turns against it, so its sweep exceeds a half turn.
  const double minor = arc.Sweep() * 180.0 / kPi;
  // A clockwise quarter turn measures 270 degrees about +z, so 360 - 270 = 90 is handed over, with
  // the direction in a separate bool.
  const double sweep = clockwise ? 360.0 - minor : minor;
  CMacroList s = Points({start}), c = Points({centre}), e = Points({end}), r = Reals({radius}), w = Reals({sweep}),
             l = Bools(clockwise), f = Reals({feed});
  const Callback whole = helix ? kGotoHelix : kGotoHArc;
  if (callbacks_[whole]) {
    CMacroList result(CMacroType::Bool, false);
    // The script has to answer here. A function that returns nothing leaves the list empty, and
    // the walk stops, since nobody could tell whether the arc was written.
    if (!CallCallback(whole, &result, {&s, &c, &e, &r, &w, &l, &f}) || result.IsEmpty()) return false;
    // True asks the kernel for the chords; false means the script has written the arc, so nothing
    // more is sent.
    return result.GetBool(0) ? LinearizeArc(arc, feed) : true;
  }
  const Callback begin = helix ? kGotoHelixBegin : kGotoHArcBegin, finish = helix ? kGotoHelixEnd : kGotoHArcEnd;
  // Without the whole form, the chords are framed by the Begin and End callbacks. If those aren't
  // defined either, both count as succeeded and the arc goes out as plain moves.
  return CallCallback(begin, nullptr, {&s, &c, &e, &r, &w, &l}) && LinearizeArc(arc, feed) &&
         CallCallback(finish, nullptr, {&s, &c, &e, &r, &w, &l});
}

bool CMacroPostProcessor::WriteVerticalArc(const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                                           double radius, const CVector3d& normal, double feed) {
  const CHelicalArc arc(start, centre, end, radius, normal, true);
  // The vertical forms are for arcs with both ends on one side of the centre's height. With the
  // centre at z 0, ends at -5 and -3 qualify as below, while 2 and -2 do not and go out as chords.
  // Ends level with the centre satisfy both tests and are handed over as above.
  const bool below = start.z <= centre.z && end.z <= centre.z, above = start.z >= centre.z && end.z >= centre.z;
  if (!below && !above) return LinearizeArc(arc, feed);
  CMacroList s = Points({start}), c = Points({centre}), e = Points({end}), r = Reals({radius}),
             w = Reals({arc.Sweep() * 180.0 / kPi}), v = Bools(above), n = Points({normal});
  if (callbacks_[kGotoVArc]) {
    CMacroList result(CMacroType::Bool, false);
    // Same contract as for horizontal arcs: an answer is required, and true asks for chords. The
    // feed is not among the arguments.
    if (!CallCallback(kGotoVArc, &result, {&s, &c, &e, &r, &w, &v, &n}) || result.IsEmpty()) return false;
    return result.GetBool(0) ? LinearizeArc(arc, feed) : true;
  }
  return CallCallback(kGotoVArcBegin, nullptr, {&s, &c, &e, &r, &w, &v, &n}) && LinearizeArc(arc, feed) &&
         CallCallback(kGotoVArcEnd, nullptr, {&s, &c, &e, &r, &w, &v, &n});
}

bool CMacroPostProcessor::LinearizeArc(const CHelicalArc& arc, double feed) {
  // The segment count follows from the tolerance that BindCallbacks settled, so a smaller
  // rArcLinearisationTolerance gives more and shorter chords. The start point isn't sent, as the
  // previous move already ended there; four segments give the points at 0.25, 0.5, 0.75 and the
  // end.
  const int n = arc.SegmentCount(arcTolerance_);
  for (int i = 1; i <= n; ++i) {
    // The last chord ends exactly at the arc's end.
    const CVector3d p = i == n ? arc.end : arc.PointAtFraction(static_cast<double>(i) / n);
    if (!SendGoto(p, feed)) return false;
  }
  return true;
}

// Writes the moves of the first frag, gathers the holes into batches of one depth and one
// clearance level with a canned cycle for each batch, and finally writes the last frag. The
// plunges themselves are only measured for their depth, as the cycle callback stands for them.
bool CMacroPostProcessor::WriteDrillingToolpath(CProgressScope& progress, CEntityKey toolpathPlan,
                                                CEntityKey linkingPlan) {
  CMacroList planList = Entities(toolpathPlan);
  CEntityKey outputKey, cyclePlan;
  double rapidFeed = 0.0, clearance = 0.0, planDepth = 0.0, a = 0.0, b = 0.0, c = 0.0;
  {
    CEntityHolderR<CPlanBase> plan(database_, toolpathPlan, true);
    outputKey = plan->GetOutputKey(ParameterId::Toolpath);
  }
  {
    CEntityHolderR<CPlanBase> linking(database_, linkingPlan, true);
    const CEntityKey first = linking->Inputs().empty() ? CEntityKey() : linking->GetInputKeyAt(0);
    const std::int32_t firstType = first.IsNull() ? 0 : database_->GetEntityTypeNumber(first);
    // The cycle plan is either a direct input of the linking plan or one step further in, when the
    // linking plan was made from another drilling linking plan. Deeper nesting isn't followed and
    // ends in the error below.
    if (firstType == kDrillingCyclePlan) {
      cyclePlan = linking->GetInputKey(ParameterId::MachiningPasses);
    } else if (firstType == kDrillingCycleLinking) {
      CEntityHolderR<CPlanBase> inner(database_, first, true);
      cyclePlan = inner->GetInputKey(ParameterId::MachiningPasses);
    }
  }
  if (cyclePlan.IsNull() || database_->GetEntityTypeNumber(cyclePlan) != kDrillingCyclePlan) {
    database_->LogLine(LogSeverity::Error, FormatResourceString(MessageId::NoDrillingCyclePlan, Name(),
                                                                ToolpathPlanName(database_, toolpathPlan)));
    return false;
  }
  {
    EvaPlan plan(database_, toolpathPlan);
    rapidFeed = PlanValue<double>(plan, ParameterId::FeedrateRapid, 0.0);
    a = DegreesToRadiansOf(PlanValue<double>(plan, ParameterId::ToolARotation, 0.0));
    b = DegreesToRadiansOf(PlanValue<double>(plan, ParameterId::ToolBRotation, 0.0));
    c = DegreesToRadiansOf(PlanValue<double>(plan, ParameterId::ToolCRotation, 0.0));
    EvaPlan cycle(database_, cyclePlan);
    clearance = PlanValue<double>(cycle, ParameterId::DrillingSetUpClearance, 0.0);
    // The sign is dropped so that the depth can be compared with the positive distance measured
    // from each plunge.
    planDepth = std::fabs(PlanValue<double>(cycle, ParameterId::DrillingDepth, 0.0));
  }
  rotation_ = CQuaternion(CRotationAngles(a, b, c));
  EntityList frags;
  {
    CEntityHolderR<CEntityCollection> collection(database_, outputKey, true);
    frags = collection->members;
  }
  // A collection without frags writes nothing and still succeeds, so the remaining toolpaths
  // follow. The code below relies on there being a first and a last frag.
  if (frags.IsEmpty()) return true;
  const int n = frags.GetCount();
  // The iterator is opened on the evaluator, so the evaluator is declared first and thereby
  // destroyed last.
  struct FragWalk {
    EvaluatorHolder<EvaToolpathFrag> evaluator;
    ToolpathMoveIterator moves;
  };
  const auto open = [&](int q, FragWalk& walk) {
    // Evaluated without rotation, since the points are turned by Rotated just before they are
    // sent; turning them here as well would apply the angles twice.
    walk.evaluator.Assign(CreateTessEvaluator(database_, frags[q], CQuaternion(), 0));
    walk.moves.Open(*walk.evaluator, false);
  };
  CMacroList q = Reals({rapidFeed});
  bool s = false;
  CVector3d lastSent;
  {
    FragWalk first;
    open(0, first);
    CMacroList start = Points({Rotated(first.moves.move.start)});
    s = CallCallback(kToolpathBegin, nullptr, {&planList, &start});
    // Opening has already placed the first move in moves.move, and Next steps to the following
    // ones. The first start goes to ppToolpathBegin, and the start of each later move to ppGoto at
    // the rapid feed.
    while (s && first.moves.Next()) {
      CMacroList p = Points({Rotated(first.moves.move.start)});
      s = CallCallback(kGoto, nullptr, {&p, &q});
    }
  }
  CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::MainStage, 1.0f);
  CMacroList cycleResult(CMacroType::Bool, false);
  const auto isHole = [&](int k) {
    CEntityHolderR<CToolpathFrag> frag(database_, frags[k], true);
    return frag->sourceType == ToolpathType::Drilling;
  };
  int k = 0;
  // False in the first round only, which then does nothing but skip the frags ahead of the first
  // hole. From then on each round begins on a hole, so its batch is never empty.
  bool gathering = false;
  while (k < n && s) {
    std::vector<CVector3d> batch;
    bool haveLevel = false;
    double level = 0.0, batchDepth = 0.0;
    while (gathering && k < n) {
      if (isHole(k)) {
        CVector3d hole;
        {
          CEntityHolderR<CToolpathFrag> frag(database_, frags[k], true);
          hole = frag->GetStartPoint();
        }
        // The frag starts above the hole by the set-up clearance. A start at z 5 with clearance 2
        // puts the top at 3, and a lowest point of -7 then gives a depth of 10.
        hole.z -= clearance;
        // Each hole goes as deep as its plunge: one stopped at its floor starts a batch of its own depth. The
        // plunge is stored in single precision: a depth that is the plan's within that is the plan's.
        FragWalk plunge;
        open(k, plunge);
        // The lowest end of all moves is taken, because the last move of the frag need not be the
        // deepest.
        double bottom = plunge.moves.move.end.z;
        while (plunge.moves.Next()) bottom = std::min(bottom, plunge.moves.move.end.z);
        double depth = hole.z - bottom;
        constexpr double kStoredPrecision = 1e-4;
        // With a plan depth of 10, a measured 9.99996 is set to exactly 10, so the script gets the
        // clean number, while 9.5 stays and begins a batch of its own.
        if (std::fabs(depth - planDepth) < kStoredPrecision) depth = planDepth;
        // Leaves k on this hole, which makes it the first of the next batch. An empty batch takes
        // any depth, so each round gets past at least one hole.
        if (!batch.empty() && std::fabs(depth - batchDepth) > kStoredPrecision) break;
        batchDepth = depth;
        batch.push_back(Rotated(hole));
      } else {
        FragWalk link;
        open(k, link);
        const double z = link.moves.move.end.z;
        // The first link after a hole sets the batch's level. A link at another height ends the
        // batch, and the loop further down skips on to the next hole.
        if (!haveLevel) {
          haveLevel = true;
          level = z;
        } else if (std::fabs(z - level) > 2.220446049250313e-15) {
          break;
        }
      }
      ++k;
      stage.SetProgress(static_cast<float>(k) / n);
    }
    if (!batch.empty() && s) {
      CMacroList levelList = Reals({level});
      // The level is announced before each cycle, even if it equals the previous one, and a
      // failure there keeps the cycle from being sent.
      s = CallCallback(kSetClearanceLevel, nullptr, {&levelList}) &&
          WriteDrillingCycle(cyclePlan, batch, batchDepth, cycleResult);
    }
    while (k < n && !isHole(k)) {
      ++k;
      stage.SetProgress(static_cast<float>(k) / n);
    }
    gathering = true;
  }
  bool s2 = false;
  if (s) {
    FragWalk last;
    open(n - 1, last);
    bool retracted = true;
    // The loop sends before it steps, so the end of the first move isn't lost; lastSent then holds
    // the final position for ppToolpathEnd.
    do {
      lastSent = Rotated(last.moves.move.end);
      CMacroList p = Points({lastSent});
      retracted = CallCallback(kGoto, nullptr, {&p, &q});
    } while (retracted && last.moves.Next());
    CMacroList end = Points({lastSent});
    s2 = retracted && CallCallback(kToolpathEnd, nullptr, {&planList, &end});
  }
  // Cycle functions that return nothing leave cycleResult empty, which counts as success.
  return s2 && !(cycleResult.GetCount() > 0 && !cycleResult.GetBool(0));
}

// Chooses the callback from the cycle type and passes on the batch. The holes are already rotated,
// and the depth is the one measured for the batch, not the one stored in the plan.
bool CMacroPostProcessor::WriteDrillingCycle(CEntityKey cyclePlan, const std::vector<CVector3d>& holes,
                                             double depth, CMacroList& cycleResult) {
  EvaPlan cycle(database_, cyclePlan);
  // A plan without a readable type gets -1, which falls to the default case instead of being taken
  // for type 0.
  const std::int32_t type = PlanValue<std::int32_t>(cycle, ParameterId::DrillingCycleType, -1);
  const double clearance = PlanValue<double>(cycle, ParameterId::DrillingSetUpClearance, 0.0);
  const double dwell = PlanValue<double>(cycle, ParameterId::DrillingDwell, 0.0);
  CMacroList h(CMacroType::Point, false);
  for (const CVector3d& p : holes) h.AddPoint(p.x, p.y, p.z);
  CMacroList cl = Reals({clearance}), d = Reals({depth}), dw = Reals({dwell});
  switch (type) {
    case 0:
      // A dwell above zero selects a separate callback with one more argument, so the plain form
      // never has to deal with a dwell.
      return dwell > 0.0 ? CallCallback(kCycleSpotDrillingWithDwell, &cycleResult, {&h, &cl, &d, &dw})
                         : CallCallback(kCycleSpotDrilling, &cycleResult, {&h, &cl, &d});
    case 1:
    case 2: {
      CMacroList peck = Reals({PlanValue<double>(cycle, ParameterId::DrillingPeckDepth, 0.0)});
      // Both types share one argument list and differ only in the callback; the peck depth is read
      // for these two alone.
      return CallCallback(type == 1 ? kCycleDeepDrilling : kCycleFastDeepDrilling, &cycleResult, {&h, &cl, &d, &peck});
    }
    case 3:
      return dwell > 0.0 ? CallCallback(kCycleReamingWithDwell, &cycleResult, {&h, &cl, &d, &dw})
                         : CallCallback(kCycleReaming, &cycleResult, {&h, &cl, &d});
    case 4:
    case 5: {
      CMacroList pitch = Reals({PlanValue<double>(cycle, ParameterId::TappingPitch, 0.0)});
      CMacroList mode(CMacroType::Int, false);
      // Types 4 and 5 use the same tapping callback, and the script tells them apart by this last
      // argument, 1 or 2. Here the dwell is passed even when it is zero, as it is for boring.
      mode.AddInt(type == 4 ? 1 : 2);
      return CallCallback(kCycleTapping, &cycleResult, {&h, &cl, &d, &pitch, &dw, &mode});
    }
    case 6: return CallCallback(kCycleBoring, &cycleResult, {&h, &cl, &d, &dw});
    case 7: {
      CMacroList offset = Reals({PlanValue<double>(cycle, ParameterId::BoringOffset, 0.0)});
      return CallCallback(kCycleFineBoring, &cycleResult, {&h, &cl, &d, &offset});
    }
    // An unhandled type stops the walk rather than leaving the holes out. No callback has failed,
    // so the log says only that the toolpath was not written.
    default: return false;
  }
}
