#pragma once
// The walk that turns the records of a CL data file into toolpaths: one toolpath collection per tool, holding
// the frags of external (feed) and rapid toolpaths, lengths in millimetres by the file's unit scale.

#include <cstdint>

#include "Database/EntityKey.h"
#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Post/CLDataFile.h"

class CEntityDatabase;

class CLDImport {
public:
  CLDImport(CLDataFile& file, CEntityDatabase& database, EntityList& keys);
  void Run();

  // Arc tolerances of the arc and circle records.
  static constexpr float kPlaneTolerance = 0.00005f;
  static constexpr float kRadiusTolerance = 0.0005f;
  static constexpr float kHeightTolerance = 0.002f;

private:
  void BeginToolpath();
  void FlushToolpath();
  CEntityKey FinishCollection();
  void BreakForTool();
  bool ReadToolDefinition(CLDRecordReader& record);
  // Appends the motion's points to `store` and `polyline` (the toolpath's own or a scratch pair).
  bool ImportLinearMotion(CLDRecordReader& record, WorkMsArray& store, WorkGridC& polyline);
  bool ImportArcRecord(CLDRecordReader& record);
  bool ImportCircleMotion(CLDRecordReader& circle, CLDRecordReader* next);
  void AppendVertex(const CVector3d& point, int kind);
  // The middle point and a second centre of an XY arc of half a turn or more.
  void AppendHalfTurnSplit(const CVector3d& start, const CVector3d& centre, const CVector3d& end, int kind, double r);
  // The kind (6 or 7) of an arc in a vertical plane and its centre's height; false when the arc crosses the
  // centre's height too far on both sides.
  static bool PlaceVerticalArc(const CVector3d& start, CVector3d& centre, const CVector3d& end, int& kind);
  void Report(int severity, MessageId messageId, std::int32_t sequence);

  CLDataFile& file_;
  CEntityDatabase& database_;
  EntityList& out_;

  CEntityKey open_;
  WorkMsArray store_;
  WorkGridC polyline_;
  bool hasPolyline_ = false;
  EntityList toolpaths_;
  RealList feeds_;
  double feed_ = -1.0;
  float unitScale_ = 1.0f;
  double fourthToolValue_ = 0.0;
  std::int32_t toolNumber_ = 0;
  double spindleSpeed_ = 0.0;
  std::int32_t spindleDirection_ = 0;
  std::int32_t coolant_ = 0;
  CVector3d current_;
  bool positionKnown_ = false;
  bool rapid_ = false;
  bool rapidSeen_ = false;
};
