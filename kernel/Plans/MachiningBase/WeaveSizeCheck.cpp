#include "Plans/MachiningBase/WeaveSizeCheck.h"

#include <algorithm>

#include "Geometry/Curves/WeaveInterval.h"
#include "Machining/Weave/Weave.h"
#include "Plans/Framework/JobSizeCheck.h"

void CheckWeaveSize(std::int32_t parameterId, const CBox3f& box, float margin, double spacing) {
  const double widen = 2.0 * (spacing + std::max(0.0, double(margin)));
  const double fibres = (double(box.xmax) - double(box.xmin) + widen) / spacing +
                        (double(box.ymax) - double(box.ymin) + widen) / spacing;
  // A level, the previous and the scratch weave and the level at work each hold them, an interval or two apiece.
  constexpr double kWeavesHeld = 4.0;
  CheckJobSize(parameterId, spacing, fibres, kWeavesHeld * double(sizeof(CWeaveFibre) + 2 * sizeof(CWeaveInterval)),
               2147483647.0, u"weave fibres");
}
