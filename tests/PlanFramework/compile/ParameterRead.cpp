// One parameter read, its parameter given as -DPARAMETER=<name or number> when the test compiles this file.
#include "PlanFramework/ByName.h"

#define MILLROOK_TEXT(x) #x
#define MILLROOK_AS_TEXT(x) MILLROOK_TEXT(x)

const char16_t* read = ByName<u"EvaluateR(MachiningPasses(), " MILLROOK_AS_TEXT(PARAMETER) ")">;
