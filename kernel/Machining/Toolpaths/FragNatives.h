#pragma once
// The macro system functions that read a toolpath frag: its source toolpath's key and its feed-rate index.

void RegisterFragNatives();
