#pragma once
// Some sending systems mark rational splines as polynomial although their weights differ. The reader area
// that knows them installs its test here; without one every flag is trusted.

#include "Runtime/KString.h"

using PolynomialFlagUnreliableTest = bool (*)(const CString& sendingSystem, const CString& version);

void SetPolynomialFlagUnreliableTest(PolynomialFlagUnreliableTest test);
bool IsPolynomialFlagUnreliable(const CString& sendingSystem, const CString& version);
