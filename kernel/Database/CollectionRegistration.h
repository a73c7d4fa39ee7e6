#pragma once
// Puts the collection kinds into the entity factory. Called while the kernel starts; calling it again does
// no harm.

void RegisterCollectionClasses();
