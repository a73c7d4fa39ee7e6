#pragma once
// The archive pieces the IGES entity records share beyond the field walk.

#include "Database/Archive/EntityArchive.h"
#include "Evaluator/Nurbs/KnotVectorArchive.h"
#include "Formats/Common/RecordFields.h"

inline void KnotVectorFields(RecordFields& fields, CKnotVector& knots) {
  if (fields.Writing())
    WriteKnotVector(fields.Archive(), knots);
  else
    ReadKnotVector(fields.Archive(), knots);
}
