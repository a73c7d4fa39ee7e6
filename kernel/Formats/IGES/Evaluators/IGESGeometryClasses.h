#pragma once
// Makes the IGES entity classes known to the entity factory, the null entity as its placeholder for every
// number without a class of its own. Safe to call repeatedly.

void RegisterIGESGeometryClasses();
