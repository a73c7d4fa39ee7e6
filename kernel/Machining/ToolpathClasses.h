#pragma once
// Registers the toolpath kinds, the frag, the frag's evaluator, the frag natives and the frag adjacency record;
// called once while the kernel starts.

void RegisterToolpathClasses();
