#include "Plans/MachiningBase/WeaveSizeCheck.h"

#include <algorithm>
#include <utility>

#include "Geometry/Curves/WeaveInterval.h"
#include "Machining/Weave/Weave.h"
#include "PlanFramework/JobSizeCheck.h"

namespace {

// Fibres of the family along X (one per spacing across Y) and along Y.
std::pair<double, double> FibreCounts(const CBox3f& box, float margin, double spacing) {
  const double widen = 2.0 * (spacing + std::max(0.0, double(margin)));
  return {(double(box.ymax) - double(box.ymin) + widen) / spacing, (double(box.xmax) - double(box.xmin) + widen) / spacing};
}

// Beyond this the fill alone takes minutes on any machine (a 3 m box on a 0.005 mm weave is well below it).
constexpr double kMaxCellVisits = double(1u << 30);

}  // namespace

void CheckWeaveFillSize(ParameterId parameterId, const CBox3f& box, float margin, double spacing, std::int32_t columns,
                        std::int32_t rows) {
  const auto [alongX, alongY] = FibreCounts(box, margin, spacing);
  CheckJobSize(parameterId, spacing, alongX * double(columns) + alongY * double(rows), 0.0, kMaxCellVisits,
               u"box-set cell visits");
}

void CheckWeaveSize(ParameterId parameterId, const CBox3f& box, float margin, double spacing) {
  const auto [alongX, alongY] = FibreCounts(box, margin, spacing);
  const double fibres = alongX + alongY;
  // A level, the previous and the scratch weave and the level at work each hold them, an interval or two apiece.
  constexpr double kWeavesHeld = 4.0;
  CheckJobSize(parameterId, spacing, fibres, kWeavesHeld * double(sizeof(CWeaveFibre) + 2 * sizeof(CWeaveInterval)),
               2147483647.0, u"weave fibres");
}
