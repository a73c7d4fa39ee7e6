#pragma once
// The cut directions, cut planes and stock materials that the options store as defaults for new plans and the
// simulation, with the ordinals the files store.

#include <cstdint>

enum class TCutType : std::uint8_t { ctXOnly, ctYOnly, ctXthenY, ctYthenX };
enum class TCutPlaneType : std::uint8_t { cpMiddle, cpBottom, cpValue };

enum class TMatType : std::uint8_t { mtWood, mtFoam, mtMarble, mtMetal, mtCustom, mtPlastic, mtNormal };
