/*
 * Ties two raw surface type numbers to factories that ignore their argument and return a new heap
 * object.
 */
#include "Tessellation/RawSurfaceClasses.h"

#include "Database/EntityFactory.h"
#include "Tessellation/RawSurface.h"

void RegisterRawSurfaceClasses() {
  RegisterEntityClass(RawSurfaceType::Raw, [](std::int32_t) -> CEntityBase* { return new CTessRawSurface(); });
  RegisterEntityClass(RawSurfaceType::StereoLithography,
                      [](std::int32_t) -> CEntityBase* { return new CTessStereoLithographySurface(); });
}
