#pragma once
// Registers the CATIA v4, CATIA v5 and Parasolid readers with the database loader. Safe to call repeatedly.

void RegisterToolkitDatabaseReaders();
