/*
 * Ties each raw surface type number to a function that makes a new empty object of the matching
 * class.
 */
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"

#include "Database/EntityFactory.h"
#include "Tessellation/RawSurfaces/RawSurface.h"

void RegisterRawSurfaceClasses() {
  RegisterEntityClass(RawSurfaceType::Raw, [](std::int32_t) -> CEntityBase* { return new CTessRawSurface(); });
  RegisterEntityClass(RawSurfaceType::StereoLithography,
                      [](std::int32_t) -> CEntityBase* { return new CTessStereoLithographySurface(); });
}
