/*
 * Turns each drive boundary into a one-polyline group of the pass grid, replacing planar arcs by
 * chords within the linearisation tolerance.
 */
#include "Evaluator/TessEvaluatorFactory.h"
#include "Plans/Passes/GridPassesPlan.h"
#include "Plans/Passes/GridPassesPlanEntities.h"
#include "Runtime/Ids.h"
#include "Templates/TypedDtbObjectPtrR.h"

void EvaBoundaryPassesPlan::BuildPasses() {
  const double tolerance = ReadReal(ParameterId::BoundaryLinearisationTolerance);
  CEntityDatabase* database = GetDatabase();
  CEntityKey collection;
  {
    const CEntityHolderR<CPlanBase> plan(database, ReadPlanKey(ParameterId::DriveBoundaries), true);
    collection = plan->GetOutputKey(ParameterId::Boundaries);
  }
  // Without a boundary collection no group is added to the grid.
  if (collection.IsNull()) return;
  EvaluatorHolder<EvaToolBoxBoundaries> drive;
  drive.Assign(CreateTessEvaluator(database, collection, CQuaternion(0, 0, 0, 1), Depth()));
  // One group of one pass per drive boundary, in the collection's order and the boundary's direction.
  grid_.groups.resize(drive->frags.size());
  for (std::size_t i = 0; i < drive->frags.size(); ++i) {
    WorkGridC& polyline = grid_.groups[i].emplace_back();
    const auto walk = drive->frags[i]->OpenMoves(false);
    // The first start point is added once here. After that each move adds only its end, so shared
    // points are not doubled.
    grid_.AddVertex(polyline, {walk->CurrentMove().start.x, walk->CurrentMove().start.y});
    do {
      const FragMove& move = walk->CurrentMove();
      // In a do-while loop, continue goes on to the walk->Next() test, so an invalid move is
      // passed over and the walk still advances.
      if (!move.valid) continue;
      if (move.planarArc) {
        for (const CVector2d& p : ArcChordPoints({move.start.x, move.start.y}, {move.centre.x, move.centre.y},
                                                 {move.end.x, move.end.y}, move.clockwise, tolerance))
          grid_.AddVertex(polyline, p);
      } else {
        grid_.AddVertex(polyline, {move.end.x, move.end.y});
      }
    } while (walk->Next());
  }
}
