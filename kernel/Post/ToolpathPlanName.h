#pragma once
// How the post's messages name a toolpath plan: by the label the user sees, in double quotes, or, when it has
// none, by its plan type (and the toolpath plan it takes), never by its key.

#include "Database/EntityKey.h"
#include "Runtime/KString.h"

class CEntityDatabase;

CString ToolpathPlanName(CEntityDatabase* database, CEntityKey plan);
