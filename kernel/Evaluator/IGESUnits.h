#pragma once
// Model units of IGES files.

// Millimetres per model unit of an IGES global-section units flag; 1.0 for a flag it does not know.
double IGESUnitsToMillimetres(int unitsFlag);
