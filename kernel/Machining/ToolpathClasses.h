#pragma once
// Registers the toolpath kinds, the frag and the frag's evaluator; called once while the kernel starts.

void RegisterToolpathClasses();
