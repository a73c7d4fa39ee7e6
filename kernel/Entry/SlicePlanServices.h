#pragma once
// Connects the first machining plans to the geometry areas above them: the bounding box plan's rectangle
// and the top-surface selection's view of the meshes. Called once while the kernel starts; calling it again
// changes nothing.

void InstallSlicePlanServices();
