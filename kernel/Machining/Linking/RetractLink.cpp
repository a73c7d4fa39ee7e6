// The retract link: straight up at the start to a safe height, across at that height, straight down at the
// end, all on the link cutter. Without a given height the height is the top of a link-cutter link 1.0 above
// the two ends.

#include <algorithm>

#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Linking/LinkMovementGeometry.h"

using namespace linkgeo;

void CLinkMovementConnect::BuildRetract(const CVector3d& S, const CVector3d& E, bool useGivenHeight, double height) {
  LinkMovementOutput& output = Output();
  BeginLink(S, E);
  RetractLink(useGivenHeight, height);
  output.linkResult = LinkLength(output.linkStart, output.linkEnd);
  CheckArcs(output.linkStart, output.linkEnd);
}

void CLinkMovementConnect::RetractLink(bool useGivenHeight, double height) {
  const LinkMovementContext& context = Context();
  LinkMovementOutput& output = Output();
  const CVector3d S = startPoint_, E = endPoint_;
  double H = height;
  if (!useGivenHeight) {
    LinkMovementRecord blank;
    blank.kind = 1;
    CLinkMovementConnect probe(context.linker, context.levels, context.stepCriteria, 1, context.options.offsetB, blank,
                               0.0, context.options.auxHeight, true);
    probe.Build({S.x, S.y, S.z + 1.0}, {E.x, E.y, E.z + 1.0}, false);
    H = probe.TopHeight();
    // The probe keeps its two ends where they were put: the link cutter's own height over each end counts too.
    for (const CVector3d& end : {S, E}) {
      CSCutLConnect piece = PieceAt({XY(end), end.z + 1.0 - context.options.offsetB});
      ComputeHeight(piece, context.options.selectorB);
      H = std::max(H, piece.Position().z + context.options.offsetB);
    }
  }
  output.linkStart->selector = context.options.selectorB;
  if (S.z < H) InsertPiece(output.linkEnd, PieceAt({XY(S), H}), PieceKind::Point, context.options.selectorB);
  if (E.z < H) InsertPiece(output.linkEnd, PieceAt({XY(E), H}), PieceKind::Point, context.options.selectorB);
  output.linkEnd->selector = context.options.selectorB;
}
