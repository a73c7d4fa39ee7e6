#pragma once
// Drives a whole IGES load: sections, every entity's parameter data, the completion pass. A load that fails
// or stops takes what it made out of the database again.

#include "Database/Lists.h"

class CEntityDatabase;
class CIGESFile;
class CProgressScope;

// `file` has been recognised and its collection switches set. The keys of the loaded entities, in directory
// order followed by what reading and completing created, are added to `loaded`.
bool LoadIGESFile(CIGESFile& file, CEntityDatabase& database, EntityList& loaded, CProgressScope& progress);
