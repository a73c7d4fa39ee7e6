#pragma once
// What the linker's tests reach past its interface for: a chain's state set by hand, and its context and output
// driven directly.

#include "Machining/Linking/FragLinker.h"

struct FragLinkerProbe {
  static LinkChainState& Chain(FragLinker& linker) { return linker.chain_; }
  static LinkContext& Context(FragLinker& linker) { return linker.context_; }
  static LinkOutput& Output(FragLinker& linker) { return linker.output_; }
};
