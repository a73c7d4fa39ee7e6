#pragma once
// Makes the ToolMaker reader the database loader's reader of ToolMaker databases, and registers the ToolMaker
// entity classes, their evaluators and their top-surface facts.

// Safe to call repeatedly.
void RegisterToolMakerClasses();
// Safe to call repeatedly. The area that starts the kernel calls it once the loader plans are registered.
void RegisterToolMakerDatabaseReader();
