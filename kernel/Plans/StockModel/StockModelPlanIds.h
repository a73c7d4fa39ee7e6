#pragma once
// The parameters, inputs and outputs the stock model plans read by string id.

#include <cstdint>


