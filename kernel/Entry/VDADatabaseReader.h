#pragma once
// Makes the VDA-FS reader the database loader's reader of VDA-FS files, and tells the top-surface detection
// which surface a FACE stands for.

// Safe to call repeatedly. The area that starts the kernel calls it once the loader plans are registered.
void RegisterVDADatabaseReader();
