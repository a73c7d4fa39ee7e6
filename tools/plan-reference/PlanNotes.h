#pragma once
// What the tables of a plan type cannot say: what each value of a parameter that picks a behaviour by number
// does, and how the plan's parameters work together. Written after the plan's parameter table.

#include <cstdint>
#include <string>

// The notes of plan type `type` as Markdown, or an empty text for a type without any.
std::string PlanNotes(std::int32_t type);
