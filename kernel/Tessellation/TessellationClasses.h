#pragma once
// Registers the entity classes of tessellated geometry with the entity factory. Called once while the kernel
// starts; calling it again changes nothing.

void RegisterTessellationEntityClasses();
