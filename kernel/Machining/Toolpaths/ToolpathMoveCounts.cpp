/*
 * Opens a walk along each frag of a list in turn and adds its valid moves to the running totals;
 * nothing is reset here, so repeated calls accumulate.
 */
#include "Machining/Toolpaths/ToolpathMoveCounts.h"

#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"

void ToolpathMoveCounts::AddFragments(CEntityDatabase* database, const EntityList& keys) {
  for (int i = 0; i < keys.GetCount(); ++i) {
    EvaluatorHolder<EvaToolpathFrag> evaluator;
    evaluator.Assign(CreateTessEvaluator(database, keys[i], CQuaternion(), 0));
    ToolpathMoveIterator it;
    it.Open(*evaluator, false);
    CountFragmentMoves(it, *this);
  }
}

void CountFragmentMoves(ToolpathMoveIterator& it, ToolpathMoveCounts& counts) {
  do {
    const FragMove& m = it.move;
    // Here continue goes on to the loop condition, so Next() still steps past the skipped move.
    if (!m.valid) continue;
    if (m.straight) {
      ++counts.segmentCount;
    } else {
      ++counts.arcCount;
    }
  } while (it.Next());
}
