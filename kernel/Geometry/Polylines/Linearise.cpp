#include "Geometry/Polylines/Linearise.h"

#include <cmath>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Curves/VerticalArc.h"

namespace {

double Lerp(double t, double a, double b) { return a == b ? a : (1.0 - t) * a + t * b; }

class CLinearWriter {
public:
  CLinearWriter(WorkGridC& output, WorkMsArray& store) : output_(output), store_(store) {}

  void Add(const CVector3f& p) {
    output_.AppendContiguous(static_cast<CGridVal>(store_.Count()));
    store_.Append(p);
  }
  // Points of planar arcs are placed along the store's direction rounded to floats.
  void AddPlanarArcPoint(const CVector3f& p) {
    output_.AppendContiguous(static_cast<CGridVal>(store_.Count()));
    store_.AppendWithFloatDirection(p);
  }

private:
  WorkGridC& output_;
  WorkMsArray& store_;
};

}  // namespace

void LineariseGridC(CGridCCursor& cursor, const CMsArrayView& inputStore, double planarTolerance,
                    double verticalTolerance, WorkGridC& output, WorkMsArray& outputStore) {
  if (output.tag == 0) output.tag = cursor.tag;
  const int n = cursor.count;
  const int outputStart = output.count;
  CLinearWriter writer(output, outputStore);
  auto pointOf = [&](CGridVal w) { return inputStore.Get(GridVal::Index(w)); };

  CGridVal previous = 0;
  for (int p = 0; p < n; ++p) {
    const CGridVal w = cursor.GetVertex(p);
    const bool hasEnds = p > 0 && p + 1 < n;
    if (hasEnds && GridVal::IsPlanarArcCentre(w)) {
      const CVector3d s = ToVector3d(pointOf(previous)), c = ToVector3d(pointOf(w));
      const CGridVal endWord = cursor.GetVertex(p + 1);
      const CVector3f endPoint = pointOf(endWord);
      const CVector3d e = ToVector3d(endPoint);
      const CArc2d arc({s.x, s.y}, {c.x, c.y}, {e.x, e.y}, GridVal::Kind(w) == GridVal::kClockwiseCentre);
      const int chords = arc.SegmentCount(planarTolerance);
      for (int i = 1; i < chords; ++i) {
        const double t = static_cast<double>(i) / chords;
        writer.AddPlanarArcPoint(ToVector3f(CVector3d(arc.PointAtFraction(t), Lerp(t, s.z, e.z))));
      }
      writer.AddPlanarArcPoint(endPoint);
      previous = endWord;
      ++p;  // the end vertex is consumed
    } else if (hasEnds && GridVal::IsVerticalArcCentre(w)) {
      const CVector3d s = ToVector3d(pointOf(previous)), c = ToVector3d(pointOf(w));
      const CGridVal endWord = cursor.GetVertex(p + 1);
      const CVector3f endPoint = pointOf(endWord);
      const CVector3d e = ToVector3d(endPoint);
      const CVerticalArc arc(s, c, e, GridVal::Kind(w) == GridVal::kVerticalCentreFlagSet);
      const double sweep = std::fabs(arc.endAngle - arc.startAngle);
      const int chords = ArcSegmentCount(arc.radius, sweep, verticalTolerance);
      for (int i = 1; i < chords; ++i)
        writer.Add(ToVector3f(arc.PointAtAngle(arc.startAngle + (static_cast<double>(i) / chords) * sweep)));
      writer.Add(endPoint);
      previous = endWord;
      ++p;
    } else {
      writer.Add(pointOf(w));
      previous = w;
    }
  }

  // A polyline that ends where it starts is closed: its closing vertex reads as the first point, which the
  // store then holds once.
  if (n < 2 || output.count - outputStart < 2) return;
  if (!(pointOf(cursor.GetVertex(n - 1)) == pointOf(cursor.GetVertex(0)))) return;
  const int firstOut = output.first + outputStart, lastOut = output.first + output.count - 1;
  if (!(outputStore.Get(lastOut) == outputStore.Get(firstOut))) return;
  if (lastOut == outputStore.Count() - 1) outputStore.RemoveLast();
  output.closed = true;
}

void LineariseGridCList(const GridC* polylines, int count, const CMsArrayView& inputStore, double planarTolerance,
                        double verticalTolerance, std::vector<WorkGridC>& outputs, WorkMsArray& outputStore) {
  outputs.reserve(outputs.size() + static_cast<std::size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) {
    CGridCCursor cursor(polylines[i]);
    WorkGridC linear(polylines[i].tag);
    LineariseGridC(cursor, inputStore, planarTolerance, verticalTolerance, linear, outputStore);
    outputs.push_back(linear);
  }
}
