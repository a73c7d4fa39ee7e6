#pragma once
// One point measured by the control: where the probe started, the nominal surface point, what the control
// found and the signed deviation from the nominal point (positive on the start side: material left over).

#include <cstdint>

#include "Geometry/Coordinates.h"
#include "Runtime/KString.h"
#include "Tessellation/Entities/TessBase.h"

class CInspectionResult : public CTessGeometryBase {
public:
  static constexpr std::int32_t kTypeNumber = 5052;
  static constexpr std::int32_t kClassVersion = 3;
  CInspectionResult() : CTessGeometryBase(kTypeNumber) {}
  ~CInspectionResult() override = default;
  void Write(EntityArchive& archive) const override;
  // Versions 1 and 2 hold no corrected points: they read as the start and end points.
  void Read(EntityArchive& archive) override;

  // The end point is corrected by the calibration vector and moved by the offset along the probing direction
  // before the measured point is compared with it; the display point moves the end point by zoom × deviation.
  void Set(const CVector3f& start, const CVector3f& end, const CVector3f& measured, const CString& label,
           double zoom, double overSizeTolerance, double underSizeTolerance, const CVector3f& calibration,
           double offset);

  const CVector3f& GetStartPoint() const { return start_; }
  const CVector3f& GetEndPoint() const { return end_; }
  const CVector3f& GetMeasuredPoint() const { return measured_; }
  const CVector3f& GetCorrectedStart() const { return correctedStart_; }
  const CVector3f& GetCorrectedEnd() const { return correctedEnd_; }
  const CVector3f& GetDeviationVector() const { return deviationVector_; }
  const CVector3f& GetDisplayPoint() const { return displayPoint_; }
  double GetDeviation() const { return deviation_; }
  bool IsOversize() const { return oversize_; }
  bool IsInTolerance() const { return inTolerance_; }
  CString GetLabel() const { return label_; }

private:
  CVector3f start_;
  CVector3f end_;
  CVector3f correctedStart_;
  CVector3f correctedEnd_;
  CVector3f measured_;
  CString label_;
  CVector3f deviationVector_;
  double deviation_ = 0.0;
  CVector3f displayPoint_;
  bool oversize_ = false;
  bool inTolerance_ = false;
};
