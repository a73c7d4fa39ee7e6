#pragma once
// Registers the toolpath kinds, the frag, the frag's evaluator, the frag natives, the frag adjacency record and
// the stock that frags in a surface collection leave; called once while the kernel starts.

void RegisterToolpathClasses();
