#pragma once
// Makes the STL reader the database loader's reader of STL files.

// Safe to call repeatedly. The area that starts the kernel calls it once the loader plans are registered.
void RegisterSTLDatabaseReader();
