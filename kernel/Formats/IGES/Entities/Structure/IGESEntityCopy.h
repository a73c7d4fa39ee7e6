#pragma once
// Copies an IGES entity's record into a new entity of its type, through an archive in memory that keeps
// references as keys: the copy names the same entities the original does.

#include "Database/EntityKey.h"

class CEntityDatabase;

// The key of the copy; it has the original's record, directory data and attributes and no key list of its
// own. Throws what creating or reading the copy throws.
CEntityKey CopyIGESEntity(CEntityDatabase* database, CEntityKey original);
