#pragma once
// Whether the window's job is a car job, and the user's own settings that a car job fixes, kept while it runs to
// be given back when the job leaves car mode.

#include <optional>

#include "model/CarMode.h"

struct TCarJobState {
  bool Car = false;
  std::optional<TCarModeSettings> UserSettings;
};
