#include "Evaluator/IGESUnits.h"

double IGESUnitsToMillimetres(int unitsFlag) {
  switch (unitsFlag) {
    case 1: return 25.4;        // inches
    case 2: return 1.0;         // millimetres
    case 3: return 1.0;         // named in the file; taken as millimetres
    case 4: return 304.8;       // feet
    case 5: return 1609344.0;   // miles
    case 6: return 1000.0;      // metres
    case 7: return 1000000.0;   // kilometres
    case 8: return 0.0254;      // mils
    case 9: return 0.001;       // microns
    case 10: return 10.0;       // centimetres
    case 11: return 0.0000254;  // microinches
    default: return 1.0;
  }
}
