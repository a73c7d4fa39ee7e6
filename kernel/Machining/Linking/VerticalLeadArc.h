#pragma once
// The vertical lead arcs at a link end: an arc of radius a in the vertical plane of the path, tangent to the
// vertical line at the walk start of a piece cursor and to the walked path (the fit), and the arc through the
// walk start that runs along the path and meets a point above it with a vertical tangent (the run).

#include "Machining/Linking/LinkPieceCursor.h"

struct CLeadArcEntry {
  CVector3d point;
  CVector2d direction;
};

struct CLeadArcLengths {
  double pathLength = 0.0;   // along the walked path from the walk start to the tangent point
  double extraLength = 0.0;  // added by the entry point's fallback
};

struct CLeadPointPair {
  CVector3d first, second;
};

struct CVerticalLeadFit {
  CVector3d tangentPoint, corner, entryA, centre, entryB;
  int laps = 0;
  double offset = 0.0;
};

bool FindTangentSegment(CLinkPieceCursor& cursor, double& pathLength, CVector3d& p0, CVector3d& p1, int& laps,
                        double a, double& accH, double& limit, double& horiz2, bool forward);
bool LocateTangentPoint(CLinkPieceCursor& cursor, const CVector3d& p0, const CVector3d& p1, CVector3d& point,
                        double& pathLength, double limit, double accH, double horiz2, bool forward);
CLeadArcEntry LeadArcEntryPoint(CLinkPieceCursor& cursor, bool ok, const CVector3d& p0, const CVector3d& p1,
                                const CVector3d& tangentPoint, double& offset, CVector3d& corner, double y0,
                                double accH, double a, double s, double cz, double& extraLength, bool forward);
// The arc of radius a from the vertical line y0 before the walk start onto the walked path.
CLeadArcLengths FitVerticalLeadArc(CLinkPieceCursor& cursor, double a, CVerticalLeadFit& fit, bool forward,
                                   double y0);

CLeadPointPair FilletTangentPoints(CLinkPieceCursor& cursor, double a, bool fromStart);
void VerticalStub(CLinkPieceCursor& cursor, CVector3d& first, CVector3d& second, CVector3d& start, double h,
                  bool upperFirst);
// The run of the circle of radius r through the walk start, vertical at path distance a; the covered path
// length, 0 with the vertical answer when the arc cannot be placed.
double RunVerticalLeadArc(CLinkPieceCursor& cursor, double a, double r, CVector3d& top, CVector3d& base, int& laps,
                          bool endSide, bool unchecked);
