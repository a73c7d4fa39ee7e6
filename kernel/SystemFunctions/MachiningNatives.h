#pragma once
// The macro routines over the machining area's queries (MeasureMaxDist), bound by name to the system function
// table; they live here because reading a plan collection needs the plans.

void InstallMachiningNatives();
