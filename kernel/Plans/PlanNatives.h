#pragma once
// The system functions through which parameter expressions read other plans and report failed checks.

// Binds the routines to their system function names; environments created afterwards call them.
void RegisterPlanNatives();
