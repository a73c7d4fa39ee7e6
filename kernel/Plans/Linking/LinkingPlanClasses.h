#pragma once
// The entity classes of the thirteen linking plan types.

#include <cstdint>

class CEntityBase;

// A new linking plan of the type, every parameter declared; null for a type that is no linking plan.
CEntityBase* CreateLinkingPlan(std::int32_t planType);

// Registers the linking plan classes in the entity factory; safe to call repeatedly.
void RegisterLinkingPlanClasses();
