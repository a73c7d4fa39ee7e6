/*
 * Builds boundary plans in a test database, runs them, and turns what they stream back into shapes
 * whose area and containment can be checked. The usual path is to make members, wrap them in a
 * collection, feed that to a plan through MakePlan or Publishing, adjust expressions with Set,
 * call Run, then read the output either as database entities or through Stream. Streaming goes
 * through a plain callback that takes no context argument, so Stream and Receive share one global
 * pointer to the result being filled. Database steps pass entity keys around and open holders only
 * briefly to read or edit.
 */
#pragma once
// Boundary plans on a database with every kernel class: squares and discs made as boundary frags, a plain
// boundaries plan publishing them, the plan under test fed from it and run as the executioner runs it, and
// its output streamed as entry streams it, with the areas of the streamed curves.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../PlanTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/TessBoundaryCollection.h"
#include "Entry/KernelEntry.h"
#include "Entry/ResultStream.h"
#include "Geometry/Box3f.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Plans/Tessellation/BoundariesPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "abi/EntryAbi.h"
#include "Runtime/Ids.h"

namespace boundary_test {

constexpr double kPi = 3.14159265358979323846;

// One streamed boundary: its points in order, arcs as their end points with centre and turn.
struct StreamedCurve {
  // A straight piece stores only its end, because it starts where the previous piece ended. A
  // leading point piece therefore marks the start of the curve and draws nothing, while an arc
  // carries its own start and can open a curve.
  struct Piece {
    bool arc = false;
    double x = 0, y = 0, z = 0;        // end point
    double cx = 0, cy = 0, radius = 0;  // arcs
    bool counterClockwise = true;
    double sx = 0, sy = 0;  // arc start
  };
  std::vector<Piece> pieces;

  // Signed area, arcs exact (the chord's triangle fan term plus the segment between arc and chord).
  double SignedArea() const {
    double area = 0.0;
    if (pieces.empty()) return 0.0;
    // The walk starts at the first point, or at the start of the first arc, and px, py then follow
    // the end of the last piece handled.
    double px = pieces.front().arc ? pieces.front().sx : pieces.front().x;
    double py = pieces.front().arc ? pieces.front().sy : pieces.front().y;
    const double x0 = px, y0 = py;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const Piece& p = pieces[i];
      if (i == 0 && !p.arc) continue;
      if (p.arc) {
        area += 0.5 * (px * p.y - p.x * py);
        // Both angles lie between -pi and pi, so their difference can have the wrong sign. A
        // counter-clockwise arc from 135 to -135 degrees gives -270, and adding a full turn makes
        // it 90. An arc ending exactly where it starts gives 0 and becomes a full circle.
        double a0 = std::atan2(p.sy - p.cy, p.sx - p.cx), a1 = std::atan2(p.y - p.cy, p.x - p.cx);
        double sweep = p.counterClockwise ? a1 - a0 : a0 - a1;
        while (sweep <= 0) sweep += 2 * kPi;
        // For radius 1 and a quarter turn this is 0.5 * (1.5708 - 1) = 0.285, which the chord term
        // misses. Counter-clockwise arcs add it and clockwise arcs subtract it, matching the sign
        // of the chord terms.
        const double segment = 0.5 * p.radius * p.radius * (sweep - std::sin(sweep));
        area += p.counterClockwise ? segment : -segment;
      } else {
        area += 0.5 * (px * p.y - p.x * py);
      }
      px = p.x, py = p.y;
    }
    // Closes the outline back to its start; this adds nothing when the last piece already ends
    // there.
    area += 0.5 * (px * y0 - x0 * py);
    return area;
  }
  double Area() const { return std::fabs(SignedArea()); }
  double Perimeter() const {
    double length = 0.0, px = 0, py = 0;
    bool first = true;
    for (const Piece& p : pieces) {
      if (!first) length += std::hypot(p.x - px, p.y - py);
      first = false;
      px = p.x, py = p.y;
    }
    return length;
  }
  bool Contains(double x, double y) const {
    // Arcs as their chords, fine enough for points away from the outline.
    std::vector<std::pair<double, double>> polygon;
    for (const Piece& p : pieces) {
      if (p.arc) {
        double a0 = std::atan2(p.sy - p.cy, p.sx - p.cx), a1 = std::atan2(p.y - p.cy, p.x - p.cx);
        double sweep = p.counterClockwise ? a1 - a0 : a0 - a1;
        while (sweep <= 0) sweep += 2 * kPi;
        // Adds the 63 points strictly inside the arc. Its end is added below for every piece, and
        // its start is the end of the piece before.
        for (int k = 1; k < 64; ++k) {
          const double a = a0 + (p.counterClockwise ? 1 : -1) * sweep * k / 64;
          polygon.emplace_back(p.cx + p.radius * std::cos(a), p.cy + p.radius * std::sin(a));
        }
      }
      polygon.emplace_back(p.x, p.y);
    }
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
      const auto [xi, yi] = polygon[i];
      const auto [xj, yj] = polygon[j];
      // Even-odd test: each edge crossed by a ray towards larger x flips the answer. A horizontal
      // edge fails the first comparison, so the division by yj - yi never sees zero.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
  }
};

struct StreamedResult {
  std::vector<StreamedCurve> curves;
  std::vector<std::string> statuses;
  // Signed areas are summed before the absolute value is taken, so curves of opposite turn
  // subtract. A counter-clockwise 10 by 10 square with a clockwise 4 by 4 one gives 100 - 16 = 84.
  double Area() const {
    double area = 0.0;
    for (const StreamedCurve& c : curves) area += c.SignedArea();
    return std::fabs(area);
  }
  double Perimeter() const {
    double length = 0.0;
    for (const StreamedCurve& c : curves) length += c.Perimeter();
    return length;
  }
};

// Set only while Stream is running; Receive dereferences it without a check.
inline StreamedResult* gStream = nullptr;

// Points and arcs go to the last curve, so a BoundaryStart has to arrive before them. Codes not
// handled here are ignored.
inline void Receive(int code, void* payload) {
  StreamedResult& out = *gStream;
  if (code == CallbackCode::BoundaryStart) {
    out.curves.emplace_back();
  } else if (code == CallbackCode::BoundaryPoint) {
    BoundaryPointPayload p;
    std::memcpy(&p, payload, sizeof p);
    StreamedCurve::Piece piece;
    piece.x = p.x, piece.y = p.y, piece.z = p.z;
    out.curves.back().pieces.push_back(piece);
  } else if (code == CallbackCode::BoundaryArc) {
    BoundaryArcPayload a;
    std::memcpy(&a, payload, sizeof a);
    StreamedCurve::Piece piece;
    piece.arc = true;
    piece.x = a.end[0], piece.y = a.end[1], piece.z = a.end[2];
    piece.sx = a.start[0], piece.sy = a.start[1];
    piece.cx = a.centre[0], piece.cy = a.centre[1], piece.radius = a.radius;
    // The arc's turn is taken as seen from above: a normal with positive z means
    // counter-clockwise.
    piece.counterClockwise = a.normal[2] > 0;
    out.curves.back().pieces.push_back(piece);
  } else if (code == CallbackCode::Status) {
    StatusPayload status;
    std::memcpy(&status, payload, sizeof status);
    out.statuses.push_back(std::to_string(status.value) + " " + std::to_string(status.status));
  }
}

class BoundaryPlanTest : public plan_test::PlanDatabaseTest {
protected:
  BoundaryPlanTest() { RegisterKernelClasses(); }

  // A closed square (or rectangle) boundary, clockwise from its low corner as the box plan makes it.
  CEntityKey Rectangle(double x0, double y0, double x1, double y1) {
    CBox3f box;
    box.AddPoint(CVector3f(float(x0), float(y0), 0.0f));
    box.AddPoint(CVector3f(float(x1), float(y1), 0.0f));
    return BoundaryFromBox(&db, box, false);
  }
  // A circle of four arcs.
  CEntityKey Disc(double cx, double cy, double r) {
    // The circle is given by its bounding square, so centre (10, 0) with radius 5 becomes the
    // corners (5, -5) and (15, 5).
    CBox3f box;
    box.AddPoint(CVector3f(float(cx - r), float(cy - r), 0.0f));
    box.AddPoint(CVector3f(float(cx + r), float(cy + r), 0.0f));
    return BoundaryFromBox(&db, box, true);
  }

  CEntityKey Collection(const std::vector<CEntityKey>& members, std::int32_t type = CollectionType::Boundary) {
    const CEntityKey key = Create(type);
    // The type passed in must create an entity that can be opened as a CTessBoundaryCollection.
    CEntityHolderW<CTessBoundaryCollection> collection(&db, key, true);
    for (const CEntityKey member : members) collection->Add(member);
    return key;
  }

  // A plan of `type` with its input set and its outputs made, as the macro's CreatePlan leaves it.
  CEntityKey MakePlan(std::int32_t type, ParameterId inputId = ParameterId{}, CEntityKey input = {}) {
    const CEntityKey plan = Create(type);
    // A default ParameterId means the plan gets no input. The input is set before the outputs are
    // created.
    if (inputId != ParameterId{}) Edit(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.SetInputKey(inputId, input)); });
    // CreateOutputs needs an evaluator, so a separate boundaries plan is created just to supply
    // one.
    const CEntityKey helper = Create(CBoundariesPlan::kTypeNumber);
    EvaPlan helperEvaluator(&db, helper);
    Edit(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(helperEvaluator)); });
    return plan;
  }
  // The plain boundaries plan publishing the members.
  CEntityKey Publishing(const std::vector<CEntityKey>& members, std::int32_t type = CollectionType::Boundary) {
    return MakePlan(CBoundariesPlan::kTypeNumber, ParameterId::BoundariesIn, Collection(members, type));
  }

  void Set(CEntityKey plan, const std::vector<std::pair<ParameterId, CString>>& expressions) {
    Edit(plan, [&](CPlanBase& p) {
      for (const auto& [id, text] : expressions) EXPECT_TRUE(p.SetDefaultExpression(id, text));
    });
  }

  // False means either that no evaluator could be made for the plan or that its run reported
  // failure.
  bool Run(CEntityKey plan) {
    std::unique_ptr<EvaPlan> evaluator = CreatePlanEvaluator(&db, plan);
    if (!evaluator) return false;
    return evaluator->Run(nullptr);
  }
  bool Validates(CEntityKey plan) {
    std::unique_ptr<EvaPlan> evaluator = CreatePlanEvaluator(&db, plan);
    return evaluator && evaluator->Validate();
  }

  // Reads the first output, so the plan's outputs must already exist, as they do after MakePlan.
  CEntityKey OutputOf(CEntityKey plan) {
    CEntityHolderR<CPlanBase> p(&db, plan, true);
    return p->GetOutputKeyAt(0);
  }
  EntityList MembersOfOutput(CEntityKey plan) {
    CEntityHolderR<CTessBoundaryCollection> c(&db, OutputOf(plan), true);
    return c->members;
  }
  // The names of the boundaries behind the output's frags.
  std::vector<std::string> Names(CEntityKey plan) {
    std::vector<std::string> names;
    for (CEntityKey frag : MembersOfOutput(plan)) {
      CEntityKey source;
      {
        // Each output frag leads to its source boundary through sourceKey, and the name is read
        // from that source.
        CEntityHolderR<CToolpathFrag> f(&db, frag, true);
        source = f->sourceKey;
      }
      CEntityAttributesHolderR attributes(&db, source, true);
      names.push_back(attributes->GetName().ToUtf8());
    }
    return names;
  }

  // Unlike Names, this reads the name held by the frag itself.
  std::vector<std::string> FragNames(CEntityKey plan) {
    std::vector<std::string> names;
    for (CEntityKey frag : MembersOfOutput(plan)) {
      CEntityAttributesHolderR attributes(&db, frag, true);
      names.push_back(attributes->GetName().ToUtf8());
    }
    return names;
  }

  StreamedResult Stream(CEntityKey plan) {
    StreamedResult result;
    // Must be set before streaming starts, since Receive writes straight into this result.
    gStream = &result;
    StreamPlanResults(db, plan, true, Receive);
    gStream = nullptr;
    return result;
  }
};

}  // namespace boundary_test
