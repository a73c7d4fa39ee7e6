/*
 * Reads one loop from its face's cursor and leaves the cursor just past the last segment, ready
 * for the next loop.
 */
#include "Formats/VDA/Entities/VDAClosedCurveSetOnSurface.h"

#include <cmath>

#include "Formats/VDA/VDARecordPtr.h"

void VDAClosedCurveSetOnSurface::ReadBoundary(CVDARecordPtr& cursor, CEntityKey faceSurface) {
  surface = faceSurface;
  // Each segment takes three values: a curve reference and two reals.
  segmentCount = cursor.ReadCount(3);
  const auto n = static_cast<std::size_t>(segmentCount);
  curves.reserve(n);
  starts.reserve(n);
  ends.reserve(n);
  cumulative.reserve(n + 1);
  cumulative.push_back(0.0);
  for (std::size_t i = 0; i < n; ++i) {
    curves.push_back(cursor.ReadReference());
    starts.push_back(cursor.ReadReal());
    ends.push_back(cursor.ReadReal());
    // The absolute value lets a segment that runs backwards add length too: [0, 2] then [5, 4]
    // gives 0, 2, 3, one entry more than the segments.
    cumulative.push_back(cumulative.back() + std::fabs(ends.back() - starts.back()));
  }
}

void VDAClosedCurveSetOnSurface::AddDependents(EntityList& keys) const {
  if (!surface.IsNull()) AddKeyTo(keys, surface);
  for (const CEntityKey key : curves)
    if (!key.IsNull()) AddKeyTo(keys, key);
}

void VDAClosedCurveSetOnSurface::Fields(RecordFields& fields) {
  fields.Version();
  CVDABase::Fields(fields);
  fields.Int(segmentCount);
  fields.Ref(surface);
  fields.Keys(curves);
  fields.Reals(cumulative);
  fields.Reals(starts);
  fields.Reals(ends);
}
