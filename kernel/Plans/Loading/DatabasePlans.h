#pragma once
// The loader, archiver and closer plans of the database, and the recognisers the loader knows by itself.

// Registers the plan classes in the entity factory; safe to call repeatedly.
void RegisterDatabasePlans();
