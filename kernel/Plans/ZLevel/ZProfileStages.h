#pragma once
// Progress stage ids of the z-level plans' runs, shared by every z-level evaluator.

