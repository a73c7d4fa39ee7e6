#pragma once
// Makes the RAW, TRI, DMT and TTR readers the database loader's readers of their formats.

// Safe to call repeatedly. The area that starts the kernel calls it once the loader plans are registered.
void RegisterMeshDatabaseReaders();
