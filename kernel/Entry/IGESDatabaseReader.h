#pragma once
// Makes the IGES reader the database loader's reader of IGES files.

// Safe to call repeatedly. The area that starts the kernel calls it once the loader plans are registered.
void RegisterIGESDatabaseReader();
