#pragma once
// The values a parameter's declared check allows, as a refusal tells the user: "more than 0" for
// "DDV_MinDistanceEx(MachStepover(), 0)", "0 to DrillingDepth()" for a range. A check of another form is shown
// as it is written.

#include "Runtime/KString.h"

CString AllowedValuesText(const CString& validationExpression);
