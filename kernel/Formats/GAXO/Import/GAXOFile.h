#pragma once
// Turns the records the outside CAD library hands out into toolkit entities: one entity per record, the
// records it references converted first (each anew: a record reached twice gives two entities), every entity
// given the reader's source entity, the record's blank and subordinate status, and its name, colour and level.
// Key 0 stands for nothing made. The CATIA and Parasolid readers derive from it and replace a few converters;
// converters reach each other through the virtual table so that a reader's replacement applies everywhere.
//
// The library's records are trusted for their layout only: a count that is negative or too large, a missing
// array or element, a coordinate that is not a number, an unknown kind code or a record that refers back to
// itself gives key 0 and (except for null records and unknown kinds, which are the library's way of saying
// "nothing") a warning in the database log. Errors of entity creation end the read as kernel errors.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Database/Lists.h"
#include "Formats/GAXO/Toolkit/ToolkitRecords.h"
#include "Runtime/KString.h"

class CEntityDatabase;
struct CToolkitFunctions;
class CProgressScope;
class GAXOFileProperties;

// The library's table of custom colours: percentages per code.
struct TkColourEntry {
  std::int32_t code;
  std::int32_t unused;
  double red, green, blue;
};

struct TkColourTable {
  TkColourEntry* entries;
  std::int32_t count;
};

class CGAXOFile {
public:
  explicit CGAXOFile(const CString& filePath);
  virtual ~CGAXOFile();
  CGAXOFile(const CGAXOFile&) = delete;
  CGAXOFile& operator=(const CGAXOFile&) = delete;

  // The properties object, which the caller owns from now on.
  std::shared_ptr<GAXOFileProperties> TakeProperties();

  // What the read works on: every key made is added to `results` (null: nothing is recorded); colours come
  // from `colours` for negative codes (null: none).
  void Attach(CEntityDatabase* database, EntityList* results, const TkColourTable* colours);
  // The bound library, for the conversions it does itself (parameter-space boundaries, curve forms).
  void SetToolkit(const CToolkitFunctions* toolkit) { toolkit_ = toolkit; }
  void SetSourceKey(CEntityKey key) { sourceKey_ = key; }
  CEntityKey SourceKey() const { return sourceKey_; }
  CEntityDatabase* Database() const { return database_; }

  // The colour entity of a toolkit colour code, made once per code; null for 0, for a palette code beyond the
  // nine rows and for a custom code without a custom table.
  CEntityKey GetColourKey(std::int32_t code);
  // The custom table's colour of the code in 0..255 (white when the table lacks the code); false without a table.
  bool LookUpCustomColour(std::int32_t code, double& red, double& green, double& blue) const;

  virtual void RegisterEntity(CEntityKey key, const ToolkitRecordHeader* header);
  virtual CEntityKey ConvertNestedCurve(const TkSelect* record);
  virtual CEntityKey ConvertEdgeCurve(const TkEdgeCurve* record);
  virtual CEntityKey ConvertVertexPoint(const TkSelect* record);
  virtual CEntityKey ConvertEdge(const TkSelect* record);
  virtual CEntityKey ConvertVertex(const TkVertex* record);
  virtual CEntityKey ConvertOrientedEdge(const TkOrientedEdge* record);
  virtual CEntityKey ConvertEdgeLoop(const TkEdgeLoop* record);
  virtual CEntityKey ConvertLoop(const TkSelect* record);
  virtual CEntityKey ConvertNestedSurface(const TkSelect* record);
  virtual CEntityKey ConvertRationalBSplineSurfaceWithKnots(const TkRationalBSplineSurfaceWithKnots* record);
  virtual CEntityKey ConvertRationalBSplineCurveWithKnots(const TkRationalBSplineCurveWithKnots* record);
  virtual CEntityKey ConvertFaceBound(const TkFaceBound* record);
  virtual CEntityKey ConvertAdvancedFace(const TkAdvancedFace* record);
  virtual CEntityKey ConvertOrientedFace(const TkOrientedFace* record);
  virtual CEntityKey ConvertFace(const TkFace* record);
  virtual CEntityKey ConvertOpenShell(const TkConnectedFaceSet* record, CProgressScope* progress);
  virtual CEntityKey ConvertClosedShell(const TkConnectedFaceSet* record, CProgressScope* progress);
  virtual CEntityKey ConvertShell(const TkSelect* record, CProgressScope* progress);
  virtual CEntityKey ConvertRationalBSplineCurve(const TkRationalBSplineCurve* record);
  virtual CEntityKey ConvertRationalBSplineSurface(const TkRationalBSplineSurface* record);
  virtual CEntityKey ConvertBezierSurface(const TkBSplineSurface* record);
  virtual CEntityKey ConvertQuasiUniformSurface(const TkBSplineSurface* record);
  virtual CEntityKey ConvertBSplineSurfaceWithKnots(const TkBSplineSurfaceWithKnots* record);
  virtual CEntityKey ConvertBoundedSurface(const TkEntity* record);
  virtual CEntityKey ConvertAxis1Placement(const TkAxis1Placement* record);
  virtual CEntityKey ConvertSurfacePatch(const TkSurfacePatch* record);
  virtual CEntityKey ConvertRectangularCompositeSurface(const TkRectangularCompositeSurface* record);
  virtual CEntityKey ConvertRectangularTrimmedSurface(const TkRectangularTrimmedSurface* record);
  virtual CEntityKey ConvertSurfaceOfRevolution(const TkSurfaceOfRevolution* record);
  virtual CEntityKey ConvertSurfaceOfLinearExtrusion(const TkSurfaceOfLinearExtrusion* record);
  virtual CEntityKey ConvertSurfaceReplica(const TkSurfaceReplica* record);
  virtual CEntityKey ConvertOffsetSurface(const TkOffsetSurface* record);
  virtual CEntityKey ConvertSweptSurface(const TkSweptSurface* record);
  virtual CEntityKey ConvertToroidalSurface(const TkElementarySurface* record);
  virtual CEntityKey ConvertSphericalSurface(const TkElementarySurface* record);
  virtual CEntityKey ConvertConicalSurface(const TkElementarySurface* record);
  virtual CEntityKey ConvertCylindricalSurface(const TkElementarySurface* record);
  virtual CEntityKey ConvertBezierCurve(const TkBSplineCurve* record);
  virtual CEntityKey ConvertUniformCurve(const TkBSplineCurve* record);
  virtual CEntityKey ConvertPolyline(const TkPolyline* record);
  virtual CEntityKey ConvertOffsetCurve3D(const TkOffsetCurve* record);
  virtual CEntityKey ConvertOffsetCurve2D(const TkOffsetCurve* record);
  virtual CEntityKey ConvertCurveReplica(const TkCurveReplica* record);
  virtual CEntityKey ConvertBSplineSurface(const TkBSplineSurface* record);
  virtual CEntityKey ConvertBSplineCurve(const TkBSplineCurve* record);
  virtual CEntityKey ConvertConic(const TkConic* record);
  virtual CEntityKey ConvertCompositeCurveOnSurface(const TkCompositeCurveOnSurface* record);
  virtual CEntityKey ConvertCompositeCurve(const TkCompositeCurve* record);
  virtual CEntityKey ConvertBSplineCurveWithKnots(const TkBSplineCurveWithKnots* record);
  virtual CEntityKey ConvertParabola(const TkPlacedConic* record);
  virtual CEntityKey ConvertGeometricItem(const TkEntity* record);
  virtual CEntityKey ConvertGeometricCurveSet(const TkGeometricCurveSet* record);
  virtual CEntityKey ConvertTransformationOperator3D(const TkTransformationOperator3D* record);
  virtual CEntityKey ConvertTransformationOperator2D(const TkTransformationOperator2D* record);
  virtual CEntityKey ConvertTransformationOperator(const TkTransformationOperator* record);
  virtual CEntityKey ConvertGeometricSetReplica(const TkGeometricSetReplica* record);
  virtual CEntityKey ConvertHyperbola(const TkPlacedConic* record);
  virtual CEntityKey ConvertEllipse(const TkPlacedConic* record);
  virtual CEntityKey ConvertGeometricSet(const TkGeometricSet* record);
  virtual CEntityKey ConvertPlane(const TkPlane* record);
  virtual CEntityKey ConvertDirection(const TkDirection* record);
  virtual CEntityKey ConvertAxisPlacement3D(const TkAxisPlacement3D* record);
  virtual CEntityKey ConvertAxisPlacement2D(const TkAxisPlacement2D* record);
  virtual CEntityKey ConvertPlacement(const TkEntity* record);
  virtual CEntityKey ConvertCircle(const TkPlacedConic* record);
  virtual CEntityKey ConvertTrimmingSelect(const TkTrimmingSelect* record);
  virtual CEntityKey ConvertTrimmedCurve(const TkTrimmedCurve* record);
  virtual CEntityKey ConvertVector(const TkVector* record);
  virtual CEntityKey ConvertIntersectionCurve(const TkIntersectionCurve* record);
  virtual CEntityKey ConvertSeamCurve(const TkIntersectionCurve* record);
  virtual CEntityKey ConvertLine(const TkLine* record);
  virtual CEntityKey ConvertQuasiUniformCurve(const TkBSplineCurve* record);
  virtual CEntityKey ConvertRepresentationItem(const TkEntity* record);
  virtual CEntityKey ConvertParametricRepresentationContext(const TkParametricRepresentationContext* record);
  virtual CEntityKey ConvertDefinitionalRepresentation(const TkDefinitionalRepresentation* record);
  virtual CEntityKey ConvertPCurve(const TkPCurve* record);
  virtual CEntityKey ConvertPCurveOrSurface(const TkEntity* record);
  virtual CEntityKey ConvertSurfaceCurve(const TkSurfaceCurve* record);
  virtual CEntityKey ConvertOuterBoundaryCurve(const TkOuterBoundaryCurve* record);
  virtual CEntityKey ConvertCompositeCurveSegment(const TkCompositeCurveSegment* record);
  virtual CEntityKey ConvertBoundaryCurve(const TkBoundaryCurve* record);
  virtual CEntityKey ConvertCartesianPoint(const TkCartesianPoint* record);
  virtual CEntityKey ConvertUniformSurface(const TkBSplineSurface* record);
  virtual CEntityKey ConvertParametricPatch(const TkParametricPatch* record);
  virtual CEntityKey ConvertParametricSurface(const TkParametricSurface* record);
  virtual CEntityKey ConvertSurfaceRecord(const TkEntity* record);
  virtual CEntityKey ConvertFaceBoundaries(const TkCurveBoundedSurface* record);
  virtual CEntityKey ConvertCurveRecord(const TkEntity* record);

  // The readers' face: the library's parameter-space boundaries of the face, outer first, on its basis surface;
  // key 0 without a bound library.
  CEntityKey ConvertFaceFromParameterSpace(const TkCurveBoundedSurface* record);
  CEntityKey ConvertOuterBoundary2D(const TkCompositeCurve* record);
  CEntityKey ConvertInnerBoundary2D(const TkCompositeCurve* record);
  // A CATIA v4 mock-up: a geometric set of its elements, each taken as a polyline.
  CEntityKey ConvertMockup(const TkGeometricSet* record);

  // Logs the malformed-record warning naming the record kind and what is wrong with it.
  void WarnMalformed(const char* kind, const char* fault) const;

protected:
  // Creates an entity of class T under a new key with the source reference and the record's status, lets
  // `fill` set its fields, marks it changed and registers it with `header`.
  template <class T, class Fill>
  CEntityKey Make(const ToolkitRecordHeader* header, Fill&& fill);
  // Creates and fills as Make, without registering.
  template <class T, class Fill>
  CEntityKey Create(const ToolkitRecordHeader* header, Fill&& fill);

  // Counts a converter may size by: from 0 to the cap; a fault is warned about.
  bool CountIsSound(const char* kind, std::int32_t count, const void* array) const;
  bool GridIsSound(const char* kind, std::int32_t rows, std::int32_t columns, const void* array) const;
  // Copies a point list into three coordinate lists; false (with a warning) for a null or non-finite point.
  bool CopyPoints(const char* kind, std::int32_t count, TkCartesianPoint* const* points, std::vector<double>& x,
                  std::vector<double>& y, std::vector<double>& z) const;
  bool CopyPointGrid(const char* kind, std::int32_t rows, std::int32_t columns, TkCartesianPoint** const* points,
                     std::vector<std::vector<double>>& x, std::vector<std::vector<double>>& y,
                     std::vector<std::vector<double>>& z) const;
  bool CopyReals(const char* kind, std::int32_t count, const double* values, std::vector<double>& out) const;
  bool CopyRealGrid(const char* kind, std::int32_t rows, std::int32_t columns, double* const* values,
                    std::vector<std::vector<double>>& out) const;

  // Guards one record on the way down: false (with a warning) when the record is already being converted
  // further up, or the references go deeper than any model needs.
  class Visit {
  public:
    Visit(CGAXOFile& file, const void* record, const char* kind);
    ~Visit();
    Visit(const Visit&) = delete;
    Visit& operator=(const Visit&) = delete;
    explicit operator bool() const { return entered_; }

  private:
    CGAXOFile& file_;
    bool entered_ = false;
  };

  EntityList* results_ = nullptr;
  CEntityDatabase* database_ = nullptr;
  std::shared_ptr<GAXOFileProperties> properties_;
  CEntityKey sourceKey_;
  const TkColourTable* colours_ = nullptr;
  std::map<std::int32_t, CEntityKey> colourKeys_;
  const CToolkitFunctions* toolkit_ = nullptr;

private:
  std::vector<const void*> path_;
};
