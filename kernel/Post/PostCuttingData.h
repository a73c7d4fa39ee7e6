#pragma once
// What a toolpath plan must give an NC program besides its moves: a tool number, a spindle speed and a
// positive feed for every feed index its cutting frags use. A post writes nothing until every toolpath plan
// it is handed gives them all, so no program feeds with the spindle off or at a made-up feed.

#include <vector>

#include "Database/EntityKey.h"
#include "Runtime/KString.h"

class CEntityDatabase;
class EntityList;

// The names of the parameters the toolpath plan leaves without a usable value, in a fixed order; empty when
// it gives everything. `drilling` asks for the cutting feed the cycles run at.
std::vector<CString> MissingCuttingData(CEntityDatabase* database, CEntityKey toolpathPlan, bool drilling);

// The refusal for the first toolpath plan that lacks some of them, logged as an error; false when one does.
bool CheckCuttingData(CEntityDatabase* database, const EntityList& toolpathPlans, const CString& postName);

// Two toolpaths of one program with different cutters under one tool number, where the later one has no number
// of its own (it kept its plan type's default), would have the machine cut with the wrong tool: the refusal,
// logged as an error, naming both toolpaths; false when it is given.
bool CheckToolNumbers(CEntityDatabase* database, const EntityList& toolpathPlans, const CString& postName);
