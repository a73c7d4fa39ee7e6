#pragma once
// Split hole walls made whole again: pieces on one axis line with one diameter (cylinders) or one apex (cones)
// are swept by their axial extent, and a section whose pieces cover every degree round the axis becomes one
// whole hole.

#include <functional>
#include <vector>

#include "Plans/Drilling/HoleCandidates.h"

class CEntityDatabase;

// Three surface points of a piece at the middle of its axial parameter: at the start, the end and the middle
// of its angular parameter, in model coordinates. False when the piece's surface cannot be evaluated.
using PieceSampler = std::function<bool(const HoleCandidate& piece, CVector3d& start, CVector3d& end, CVector3d& middle)>;

// The sampler over the pieces' own surfaces, evaluated in `workPlane`.
PieceSampler SurfacePieceSampler(CEntityDatabase* database, const CEntityKey& workPlane);

void MergeCoaxialPieces(const std::vector<HoleCandidate>& group, const PieceSampler& sample, HoleStore& holes);
void MergeCylinderPieces(CEntityDatabase* database, const CEntityKey& workPlane, const CylinderPieceStore& pieces,
                         HoleStore& holes);
void MergeConePieces(CEntityDatabase* database, const CEntityKey& workPlane, const ConePieceStore& pieces,
                     HoleStore& holes);
