#pragma once
// Registers the raw triangle surface classes with the entity factory. Called once while the kernel starts;
// calling it again changes nothing.

void RegisterRawSurfaceClasses();
