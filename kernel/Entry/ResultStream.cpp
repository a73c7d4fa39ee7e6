#include "Entry/ResultStream.h"

#include <cmath>
#include <stdexcept>

#include "Entry/CallbackPayloads.h"

CStreamPoint ArcNormal(const CStreamMove& move) {
  if (!move.verticalArc) return {0, 0, move.clockwise ? -1.0 : 1.0};
  const double length = std::hypot(move.planeDirectionX, move.planeDirectionY);
  const double dx = length > 0 ? move.planeDirectionX / length : 1.0;
  const double dy = length > 0 ? move.planeDirectionY / length : 0.0;
  const double sign = move.clockwise ? -1.0 : 1.0;
  // z x d: the plane's horizontal normal.
  return {-dy * sign, dx * sign, 0.0};
}

void CResultStream::SendPoint(const CStreamPoint& point, std::int32_t feedType) {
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
    if (!move.valid) continue;
    if (move.straight) {
      if (first_) SendPoint(move.start, feedType);
      first_ = false;
      SendPoint(move.end, feedType);
      continue;
    }
    const CStreamPoint normal = ArcNormal(move);
    const bool helical = !move.verticalArc && move.start.z != move.end.z;
    if (boundaries_) {
      if (!helical) {
        BoundaryArcPayload payload{{move.centre.x, move.centre.y, move.centre.z}, move.radius,
                                   {normal.x, normal.y, normal.z}, {move.start.x, move.start.y, move.start.z},
                                   {move.end.x, move.end.y, move.end.z}};
        callback_(CallbackCode::BoundaryArc, &payload);
      }
    } else if (!helical) {
      ArcPayload payload{{move.centre.x, move.centre.y, move.centre.z}, move.radius,
                         {normal.x, normal.y, normal.z}, {move.start.x, move.start.y, move.start.z},
                         {move.end.x, move.end.y, move.end.z}, feedType};
      callback_(CallbackCode::Arc, &payload);
    } else {
      throw std::runtime_error("helical arcs are not streamed yet");
    }
    first_ = false;
  }
  if (boundaries_) {
    callback_(CallbackCode::BoundaryEnd, nullptr);
  } else if (fragment.IsRapidBreak()) {
    first_ = true;
    callback_(CallbackCode::RapidBreak, nullptr);
  }
}

void CResultStream::Finish() {
  if (!boundaries_) callback_(CallbackCode::ToolpathEnd, nullptr);
}

void StreamPlanResults(CEntityDatabase&, CEntityKey, bool, KernelCallback) {
  // The output collections and their fragments' move iterator are not part of the kernel yet.
  throw std::runtime_error("the returned plan's output collection cannot be streamed yet");
}
