#include "Evaluator/ParameterRange.h"

#include "Runtime/Exceptions.h"

namespace {
constexpr const char* kSurfaceSource = "Evaluator\\evaSurface";
}

void CheckSurfaceURange(const CInterval& u) {
  if (!(u.lo < u.hi)) ThrowAtSourceLocation(kSurfaceSource, 305, MessageId::BadInputData);
}

void CheckSurfaceVRange(const CInterval& v) {
  if (!(v.lo < v.hi)) ThrowAtSourceLocation(kSurfaceSource, 320, MessageId::BadInputData);
}
