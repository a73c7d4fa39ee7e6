#pragma once
// Registers the toolpath kinds, the frag, the frag's evaluator and the frag natives; called once while the
// kernel starts.

void RegisterToolpathClasses();
