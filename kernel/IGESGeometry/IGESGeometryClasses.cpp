/*
 * Registers one IGESNull factory both as the placeholder and for type 0, once per process even
 * with concurrent callers.
 */
#include "IGESGeometry/IGESGeometryClasses.h"

#include <mutex>

#include "Database/EntityFactory.h"
#include "IGESGeometry/IGESNull.h"

namespace {
CEntityBase* MakeNull(std::int32_t typeNumber) { return new IGESNull(typeNumber); }
}

void RegisterIGESGeometryClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlaceholderClass(MakeNull);
    RegisterEntityClass(0, MakeNull);
  });
}
