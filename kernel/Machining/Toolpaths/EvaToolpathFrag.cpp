/*
 * Answers questions about one frag and draws it by stepping a ToolpathMoveIterator over its moves.
 * The constructors call ReadSourceInfo, which sets the frag pointer that the other methods use
 * unchecked and copies a few facts from the source toolpath. Lengths, offsets and nearest points
 * then open a fresh iterator per call and leave the arithmetic to shared helpers. Drawing and edge
 * output walk the same moves, choosing planar arc, vertical arc or line for each valid one.
 */
#include "Machining/Toolpaths/EvaToolpathFrag.h"

#include <cmath>
#include <cstdint>

#include "Geometry/Polylines/RegionDiameter.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Runtime/Exceptions.h"
#include "Tessellation/Evaluators/TessEvaluatorRegistration.h"

namespace {

bool IsFlatToolpathType(std::int32_t type) {
  return type == ToolpathType::StockModelSlice || type == ToolpathType::AreaClear ||
         type == ToolpathType::HorizontalArea || type == ToolpathType::Waterline || type == ToolpathType::CoreRoughing;
}

// The result points at no object: it is a number carried in the sink's pointer argument. Going
// through intptr_t gives the integer the pointer's width before the cast.
const void* Tag(std::int64_t value) { return reinterpret_cast<const void*>(static_cast<std::intptr_t>(value)); }

CVector3f ToFloat(const CVector3d& p) { return ToVector3f(p); }

namespace FragDrawMode {
constexpr int Points = 3;
constexpr int Lines = 4;
constexpr int Stippled = 5;
constexpr int Marked = 6;
}  // namespace FragDrawMode

constexpr int kStippleFactor = 4;
constexpr std::uint16_t kStipplePattern = 0xAAAA;
constexpr int kMarkedSegments = 2;

}  // namespace

// The classes are even, which leaves the odd number above each one free for arcs: a Mill line is
// drawn with 6 and a Mill arc with 7.
int ToolpathDrawClass(std::int32_t sourceType) {
  switch (sourceType) {
    case ToolpathType::StockModelSlice: return 10;
    case ToolpathType::Rapid:
    case ToolpathType::RapidBreak: return 2;
    case ToolpathType::Mill:
    case ToolpathType::External:
    case ToolpathType::Drilling:
    case ToolpathType::AreaClear:
    case ToolpathType::HorizontalArea:
    case ToolpathType::Waterline:
    case ToolpathType::CoreRoughing: return 6;
    case ToolpathType::RampUp: return 8;
    case ToolpathType::RampDown: return 4;
    default: return 0;
  }
}

EvaToolpathFrag::EvaToolpathFrag(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation,
                                 int depth)
    : EvaTessBase(database, key, rotation, depth) {
  ReadSourceInfo();
}

EvaToolpathFrag::EvaToolpathFrag(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                 int transparentDrawType, int depth)
    : EvaTessBase(database, key, drawType, transparentDrawType, depth) {
  ReadSourceInfo();
}

// Must run in each constructor before anything else touches frag_. The cast yields null for an
// entity of another type, and throwing here keeps such an evaluator from coming into being.
void EvaToolpathFrag::ReadSourceInfo() {
  frag_ = dynamic_cast<const CToolpathFrag*>(Entity());
  if (!frag_) ThrowAtSourceLocation("Machining\\EvaToolpathFrag", __LINE__, MessageId::EntityWrongTypeInEvaluator);
  const CTypedDtbObjectPtrR<CTessToolpath> source(GetDatabase(), frag_->sourceKey, true);
  // Copied out so that the later getters need not open the source again. levelZ_ is filled for
  // flat kinds only and stays 0 for the rest, so read it together with IsFlatKind.
  storePlanar_ = source->points.planar;
  flatKind_ = IsFlatToolpathType(source->GetTypeNumber());
  if (flatKind_) levelZ_ = source->points.offset;
}

// Walks the moves on the first call only; a negative length_ means not yet measured. The member is
// mutable so that this can stay const. The XY length and the lengths between two positions are
// walked anew on every call.
double EvaToolpathFrag::GetLength() const {
  if (length_ < 0.0) {
    ToolpathMoveIterator it;
    it.Open(*this, false);
    double length = 0.0;
    AdvanceByDistance(it, &length, true, false);
    length_ = length;
  }
  return length_;
}

double EvaToolpathFrag::GetLengthXY() const {
  ToolpathMoveIterator it;
  it.Open(*this, false);
  double length = 0.0;
  AdvanceByDistance(it, &length, true, true);
  return length;
}

double EvaToolpathFrag::LengthBetween(const CToolpathFragEnd& a, const CToolpathFragEnd& b) const {
  ToolpathMoveIterator it;
  it.OpenBetween(*this, a, b);
  double length = 0.0;
  AdvanceByDistance(it, &length, true, false);
  return length;
}

double EvaToolpathFrag::LengthBetweenXY(const CToolpathFragEnd& a, const CToolpathFragEnd& b) const {
  ToolpathMoveIterator it;
  it.OpenBetween(*this, a, b);
  double length = 0.0;
  AdvanceByDistance(it, &length, true, true);
  return length;
}

// The reference is bound to the slot for this flag, so assigning to it on return also stores the
// result. A negative slot means not computed.
double EvaToolpathFrag::GetProfileDiameter(bool second) {
  double& cache = profileDiameter_[second ? 1 : 0];
  if (cache >= 0.0) return cache;
  const std::int32_t type = frag_->sourceType;
  const bool area = type == ToolpathType::AreaClear || type == ToolpathType::HorizontalArea ||
                    type == ToolpathType::CoreRoughing;
  // The -1 stored here still reads as not computed, so for other types this cheap test simply runs
  // again on the next call.
  if (!area && type != ToolpathType::Waterline) return cache = -1.0;
  const CTypedDtbObjectPtrR<CTessToolpath> source(GetDatabase(), frag_->sourceKey, true);
  const std::vector<GridC>* polylines = &source->polylines;
  // Only area kinds have a separate region outline. A waterline asked for its second diameter
  // measures its ordinary polyline again and keeps it in the other slot.
  if (area && second) polylines = &dynamic_cast<const CTessToolpathHorizontalArea&>(*source.get()).regionPolylines;
  const auto index = static_cast<std::size_t>(frag_->subpathIndex);
  if (frag_->subpathIndex < 0 || index >= polylines->size())
    ThrowAtSourceLocation("Machining\\EvaToolpathFrag", __LINE__, MessageId::BadInputData);
  return cache = RegionDiameter(source->points.View(), (*polylines)[index].View());
}

// A closed frag can be entered anywhere, so its nearest point counts; an open one is entered at
// its start.
double EvaToolpathFrag::DistanceToEntry(const CVector3d& p) const {
  const CVector3d q = frag_->closed ? FindNearestPosition(p, false).point : frag_->GetStartPoint();
  const CVector3d d = q - p;
  return std::sqrt(d.Dot(d));
}

// The sign of the distance picks the direction of the walk, while the helper works on the positive
// amount. The sign is put back on what remains: asking for -5 with only 3 of path behind the
// position leaves -2.
CToolpathFragEnd EvaToolpathFrag::OffsetPosition(const CToolpathFragEnd& from, double* distance) const {
  if (*distance == 0.0) return from;
  ToolpathMoveIterator it;
  const bool forward = *distance > 0.0;
  it.OpenFrom(*this, from, forward);
  if (!forward) *distance = -*distance;
  const CToolpathFragEnd result = AdvanceByDistance(it, distance, false, false);
  if (!forward) *distance = -*distance;
  return result;
}

// Here too the sign only chooses the direction to search in. The helper gets the address of the
// positive radius, so the sign is restored on whatever value it leaves there. A zero radius
// returns the start position without a search.
CToolpathFragEnd EvaToolpathFrag::FindCrossingFrom(const CToolpathFragEnd& from, const CVector3d& p,
                                                   double* radius) const {
  if (*radius == 0.0) return from;
  ToolpathMoveIterator it;
  const bool forward = *radius > 0.0;
  it.OpenFrom(*this, from, forward);
  if (!forward) *radius = -*radius;
  const CToolpathFragEnd result = FindCircleCrossing(it, p, radius, flatKind_);
  if (!forward) *radius = -*radius;
  return result;
}

// The two ends are returned as stored, free of rounding from the summed length. Between them the
// fraction becomes a distance from the start: 0.25 of a frag 40 long is an offset of 10. The
// fraction is not clamped, and any remainder is dropped with the local variable.
CToolpathFragEnd EvaToolpathFrag::PositionAtFraction(double t) {
  if (t == 0.0) return frag_->GetStartEnd();
  if (t == 1.0) return frag_->GetEndEnd();
  double distance = t * GetLength();
  return OffsetPosition(frag_->GetStartEnd(), &distance);
}

CToolpathFragEnd EvaToolpathFrag::FindNearestPosition(const CVector3d& p, bool xyOnly) const {
  ToolpathMoveIterator it;
  it.Open(*this, false);
  return FindNearestOnMoves(it, p, xyOnly);
}

CToolpathFragEnd EvaToolpathFrag::FindFarthestPosition(const CVector3d& p, bool xyOnly) const {
  ToolpathMoveIterator it;
  it.Open(*this, false);
  return FindFarthestOnMoves(it, p, xyOnly);
}

CVector3d EvaToolpathFrag::GetDirectionAt(const CToolpathFragEnd& at, bool skipAtEnd) const {
  ToolpathMoveIterator it;
  // No move leaves the end position, so a forward walk from there would have nothing to take a
  // direction from. A closed frag goes on with its first move. An open one is walked backwards
  // from its end, and the direction found is turned round again.
  if (at.Equals(frag_->GetEndEnd())) {
    it.Open(*this, !frag_->closed);
    const CVector3d d = DirectionAtPosition(it, at.point, skipAtEnd);
    return frag_->closed ? d : d * -1.0;
  }
  it.OpenFrom(*this, at, true);
  return DirectionAtPosition(it, at.point, skipAtEnd);
}

void EvaToolpathFrag::AppendToGeometry(WorkMsArray& points, WorkGridC& polyline) const {
  ToolpathMoveIterator it;
  it.Open(*this, false);
  // Moves on to the first valid move, because its start becomes the first point of the polyline.
  while (!it.move.valid && it.HasMore() && it.Next()) {
  }
  const auto append = [&](const CVector3d& p, int kind) {
    points.Append(ToFloat(p));
    polyline.AppendContiguous(GridVal::Make(points.Count() - 1, kind));
  };
  append(it.move.start, GridVal::kPlain);
  do {
    const FragMove& m = it.move;
    // In a do-while, continue jumps to the condition, so Next still runs and an invalid move is
    // stepped over. The other move loops here rely on the same rule.
    if (!m.valid) continue;
    // An arc puts its centre before its end point, and the centre's kind carries the turning
    // sense. A line from P to Q followed by an arc to R thus gives P, Q, centre, R.
    if (m.planarArc) append(m.centre, m.clockwise ? GridVal::kClockwiseCentre : GridVal::kCounterClockwiseCentre);
    if (m.verticalArc)
      append(m.centre, m.verticalDirection ? GridVal::kVerticalCentreFlagSet : GridVal::kVerticalCentreFlagClear);
    append(m.end, GridVal::kPlain);
  } while (it.Next());
  if (frag_->closed) {
    points.RemoveLast();
    polyline.closed = true;
  }
}

void EvaToolpathFrag::DrawGeometry(CGLDrawContext& context, float alpha) {
  DrawFrag(context, GetDrawType(alpha), flattenDrawing_);
}

// DrawGeometry has no flatten argument, so the wish travels in a member. It is cleared afterwards,
// or later plain draws would come out flattened too.
void EvaToolpathFrag::DrawWithName(CGLDrawContext& context, float alpha, bool render, bool flatten) {
  flattenDrawing_ = flatten;
  DrawSelf(context, alpha, render);
  flattenDrawing_ = false;
}

void EvaToolpathFrag::DrawFrag(CGLDrawContext& context, int mode, bool flatten) {
  const int c = ToolpathDrawClass(frag_->sourceType);
  ToolpathMoveIterator it;
  if (mode == FragDrawMode::Points) {
    it.Open(*this, false);
    bool first = true;
    do {
      const FragMove& m = it.move;
      if (!m.valid) continue;
      const int tag = m.straight ? 0 : 1;
      // Only the first valid move adds its start; the others begin where the last one ended. Three
      // joined moves thus give four points.
      if (first) context.DrawPoint(ToFloat(m.start), tag);
      context.DrawPoint(ToFloat(m.end), tag);
      first = false;
    } while (it.Next());
    context.EndPrimitive();
    return;
  }
  // Leaves before any context state is changed, so an unknown mode has nothing to undo.
  if (mode != FragDrawMode::Lines && mode != FragDrawMode::Stippled && mode != FragDrawMode::Marked) return;
  if (mode == FragDrawMode::Stippled) context.SetLineStipple(true, kStippleFactor, kStipplePattern);
  if (mode == FragDrawMode::Marked) context.lineStripMode = kMarkedSegments;
  it.OpenBetween(*this, frag_->GetStartEnd(), frag_->GetEndEnd());
  if (flatten) it.SetFixedZ(0.0);
  // False for the first valid move, which opens the strip, and true from then on so that later
  // moves join it.
  bool continues = false;
  do {
    const FragMove& m = it.move;
    if (!m.valid) continue;
    if (m.planarArc) {
      context.DrawArcStrip(m.clockwise, ToFloat(m.start), ToFloat(m.centre), ToFloat(m.end), continues, c + 1);
    } else if (m.verticalArc) {
      context.DrawArcStrip3D(m.verticalDirection, m.start, m.centre, m.end, continues, c + 1);
    } else {
      context.DrawLineSegment(ToFloat(m.start), ToFloat(m.end), continues, c);
    }
    continues = true;
  } while (it.Next());
  context.EndPrimitive();
  // Stipple and strip mode belong to the shared context, so whatever was switched on above must be
  // switched off here, or the next object would be drawn with it.
  if (mode == FragDrawMode::Stippled) context.SetLineStipple(false, kStippleFactor, kStipplePattern);
  if (mode == FragDrawMode::Marked) context.lineStripMode = 0;
}

void EvaToolpathFrag::EmitEdgesBetween(CVertexSink& sink, const CToolpathFragEnd& from, const CToolpathFragEnd& to,
                                       bool flatten, std::int64_t tagBase, std::int64_t tagStep) const {
  ToolpathMoveIterator it;
  it.OpenBetween(*this, from, to);
  if (flatten) it.SetFixedZ(0.0);
  bool continues = false;
  do {
    const FragMove& m = it.move;
    if (!m.valid) continue;
    // Base and step let a caller fit the tags of several frags into one number range: base 100 and
    // step 2 give the move at code index 7 the tag 114.
    const void* tag = Tag(tagBase + tagStep * it.GetCurrentIndex());
    if (m.planarArc) {
      sink.DrawArcXY(m.clockwise, ToFloat(m.start), ToFloat(m.centre), ToFloat(m.end), continues, tag);
    } else if (m.verticalArc) {
      sink.DrawArc3D(m.verticalDirection, m.start, m.centre, m.end, continues, tag);
    } else {
      sink.DrawEdge(ToFloat(m.start), ToFloat(m.end), continues, tag);
    }
    continues = true;
  } while (it.Next());
}

void EvaToolpathFrag::EmitEdges(CVertexSink& sink, bool flatten) const {
  EmitEdgesBetween(sink, frag_->GetStartEnd(), frag_->GetEndEnd(), flatten);
}

void RegisterToolpathEvaluators() { RegisterTessEvaluatorClass<EvaToolpathFrag>(CToolpathFrag::kTypeNumber); }
