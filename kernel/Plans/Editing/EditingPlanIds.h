#pragma once
// String ids of the inputs, outputs, parameters and progress stages of the plans that edit other plans'
// passes or outputs.

#include <cstdint>


