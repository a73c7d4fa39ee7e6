/*
 * Turns the first output of a plan into a sequence of host callbacks, in a boundary or a toolpath
 * mode fixed when the stream is built. StreamPlanResults opens the plan and its output, sends the
 * toolpath header or the no-output status, then passes each member to SendFragment, which pulls
 * moves until the source runs out. In toolpath mode first_ and started_ carry over between
 * fragments, so successive fragments continue one chain until a rapid break. Finish must follow
 * the last fragment, since it closes the toolpath.
 */
#include "Entry/ResultStream.h"

#include <cmath>
#include <stdexcept>

#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Entry/FragStreamFragment.h"
#include "abi/EntryAbi.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Geometry/Curves/HelicalArc.h"
#include "Machining/Toolpaths/ToolpathMoveCounts.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"

CStreamPoint ArcNormal(const CStreamMove& move) {
  if (!move.verticalArc) return {0, 0, move.clockwise ? -1.0 : 1.0};
  // The direction is normalised so that the normal has unit length: (3, 4) gives d = (0.6, 0.8)
  // and, counter-clockwise, the normal (-0.8, 0.6, 0). A zero direction falls back to the x axis
  // instead of dividing by zero.
  const double length = std::hypot(move.planeDirectionX, move.planeDirectionY);
  const double dx = length > 0 ? move.planeDirectionX / length : 1.0;
  const double dy = length > 0 ? move.planeDirectionY / length : 0.0;
  const double sign = move.clockwise ? -1.0 : 1.0;
  // z x d: the plane's horizontal normal.
  return {-dy * sign, dx * sign, 0.0};
}

namespace {
// Passed to the helix to decide how many chords replace it.
constexpr double kHelixTolerance = 0.01;
constexpr std::int32_t kRapidFeedType = 0;
CVector3d ToVector(const CStreamPoint& point) { return CVector3d{point.x, point.y, point.z}; }
CStreamPoint ToPoint(const CVector3d& vector) { return {vector.x, vector.y, vector.z}; }
}  // namespace

// A pure rotation without translation, so the same call serves for positions and for normals.
CStreamPoint CResultStream::Rotated(const CStreamPoint& point) const {
  return ToPoint(rotation_.Rotate(ToVector(point)));
}

// Takes a point already rotated.
void CResultStream::SendPoint(const CStreamPoint& point, std::int32_t feedType) {
  // A boundary point has no feed type, so feedType is dropped in this mode.
  if (boundaries_) {
    BoundaryPointPayload payload{point.x, point.y, point.z};
    callback_(CallbackCode::BoundaryPoint, &payload);
  } else {
    PointPayload payload{point.x, point.y, point.z, feedType};
    callback_(CallbackCode::Point, &payload);
  }
}

void CResultStream::SendFragment(CStreamFragment& fragment) {
  const std::int32_t feedType = MoveClassToFeedType(fragment.MoveClass());
  if (boundaries_) {
    callback_(CallbackCode::BoundaryStart, nullptr);
    // Every boundary curve is a chain of its own and carries its start point.
    first_ = true;
  } else if (fragment.IsHorizontal()) {
    callback_(CallbackCode::HorizontalToolpath, nullptr);
  }
  CStreamMove move;
  while (fragment.NextMove(move)) {
    // A skipped move leaves first_ untouched, so the next valid move still sends the start of the
    // chain.
    if (!move.valid) continue;
    if (move.straight) {
      // Later starts are not sent, so each move must begin where the one before it ended. Moves
      // A-B and B-C that open the program go out as A with the rapid type, then B and C with the
      // fragment's own.
      if (first_) SendPoint(Rotated(move.start), started_ ? feedType : kRapidFeedType);
      first_ = false;
      started_ = true;
      SendPoint(Rotated(move.end), feedType);
      continue;
    }
    // The normal is worked out before rotating, because ArcNormal takes z as the vertical.
    const CStreamPoint normal = Rotated(ArcNormal(move));
    const CStreamPoint centre = Rotated(move.centre), start = Rotated(move.start), end = Rotated(move.end);
    // A chain that opens with an arc or a helix still says where it starts.
    if (first_ && !boundaries_) SendPoint(start, started_ ? feedType : kRapidFeedType);
    // Tested on the unrotated points, since a rotation can give a flat arc ends of different z. A
    // vertical arc may change z without being a helix.
    const bool helical = !move.verticalArc && move.start.z != move.end.z;
    if (boundaries_) {
      if (!helical) {
        BoundaryArcPayload payload{{centre.x, centre.y, centre.z}, move.radius, {normal.x, normal.y, normal.z},
                                   {start.x, start.y, start.z}, {end.x, end.y, end.z}};
        callback_(CallbackCode::BoundaryArc, &payload);
      }
    } else if (!helical) {
      ArcPayload payload{{centre.x, centre.y, centre.z}, move.radius, {normal.x, normal.y, normal.z},
                         {start.x, start.y, start.z}, {end.x, end.y, end.z}, feedType};
      callback_(CallbackCode::Arc, &payload);
    } else {
      // A helix is sent as its chord points, each ending one chord.
      const CHelicalArc helix(ToVector(start), ToVector(centre), ToVector(end), move.radius, ToVector(normal), false);
      // The start has already gone out or was the end of the previous move, so the loop begins at
      // 1: four chords give the fractions 0.25, 0.5, 0.75 and 1.
      const int count = helix.SegmentCount(kHelixTolerance);
      for (int i = 1; i <= count; ++i)
        SendPoint(ToPoint(helix.PointAtFraction(static_cast<double>(i) / count)), feedType);
    }
    first_ = false;
    started_ = true;
  }
  if (boundaries_) {
    callback_(CallbackCode::BoundaryEnd, nullptr);
  } else if (fragment.IsRapidBreak()) {
    // The next fragment opens a new chain and sends its start again; started_ stays true, so that
    // point takes the fragment's own feed type.
    first_ = true;
    callback_(CallbackCode::RapidBreak, nullptr);
  }
}

void CResultStream::Finish() {
  if (!boundaries_) callback_(CallbackCode::ToolpathEnd, nullptr);
}

void StreamPlanResults(CEntityDatabase& database, CEntityKey plan, bool boundaries, KernelCallback callback) {
  CEntityHolderR<CPlanBase> planEntity(&database, plan, true);
  CEntityHolderR<CTessBoundaryCollection> output(&database, planEntity->GetOutputKeyAt(0), true);
  const EntityList& members = output->members;
  if (!boundaries) {
    // The counts come from a pass of their own over the members, because the header precedes all
    // geometry.
    ToolpathMoveCounts counts;
    counts.AddFragments(&database, members);
    ToolpathHeaderPayload header{counts.GetSegmentCount(), counts.GetArcCount(), 0, 0};
    callback(CallbackCode::ToolpathHeader, &header);
    // The host answers through the header it was handed; a non-zero reply ends the stream before
    // any geometry, and no ToolpathEnd follows.
    if (header.reply != 0) return;
  } else if (members.GetCount() == 0) {
    SendEntryStatus(callback, database.GetEntityTypeNumber(plan), EntryStatus::NoOutput);
    return;
  }
  const CQuaternion rotation(CRotationAngles(output->GetRotationA(), output->GetRotationB(), output->GetRotationC()));
  CResultStream stream(callback, boundaries, rotation);
  for (int i = 0; i < members.GetCount(); ++i) {
    EvaluatorHolder<EvaToolpathFrag> frag;
    // The evaluator gets a default quaternion; the output's rotation is applied in the stream
    // alone, so passing it here too would turn the points twice.
    frag.Assign(CreateTessEvaluator(&database, members[i], CQuaternion(), 0));
    CFragStreamFragment fragment(*frag);
    stream.SendFragment(fragment);
  }
  stream.Finish();
}
