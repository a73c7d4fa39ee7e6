#pragma once
// How the post's messages name a toolpath plan: by the label the user sees, in double quotes, or by its plan
// type and key when it has no label.

#include "Database/EntityKey.h"
#include "Runtime/KString.h"

class CEntityDatabase;

CString ToolpathPlanName(CEntityDatabase* database, CEntityKey plan);
