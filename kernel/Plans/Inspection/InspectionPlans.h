#pragma once
// Registers the inspection entities and plans with their factories; safe to call repeatedly.

void RegisterInspectionPlans();
