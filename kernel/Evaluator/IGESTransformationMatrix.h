#pragma once
// The transformation-matrix entity (type 124): a rotation R by rows and a translation T, mapping a point p
// to R p + T. Geometry names it as its second reference; VDA-FS TMAT statements are read into it too.

#include <array>
#include <cstdint>

#include "Database/GeometryBase.h"
#include "Evaluator/EntityTransform.h"

class IGESTransformationMatrix : public CGeometryBase, public CEntityPointTransform {
public:
  static constexpr std::int32_t kTypeNumber = 124;

  IGESTransformationMatrix() : CGeometryBase(kTypeNumber) {}

  // Twelve reals: the rotation by rows (R11, R12, R13, R21, ... R33), then T1, T2, T3.
  bool InputVDARecord(CTextRecordPtr& record, EntityList& created) override;
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  CVector3d TransformPoint(const CVector3d& p) const override;
  CVector3d TransformVector(const CVector3d& v) const override;

  // Row-major rotation and the translation; the form is checked and the determinant kept.
  void Set(const std::array<double, 9>& rotation, const CVector3d& translation, std::int32_t form = 0);
  const std::array<double, 9>& Rotation() const { return rotation_; }
  const CVector3d& Translation() const { return translation_; }
  std::int32_t Form() const { return form_; }
  double Determinant() const { return determinant_; }

private:
  void CheckForm();

  std::array<double, 9> rotation_{1, 0, 0, 0, 1, 0, 0, 0, 1};
  CVector3d translation_{};
  std::int32_t form_ = 0;
  double determinant_ = 1.0;
};

// Registers the class for type 124 unless a reader area registered one already.
void RegisterTransformationMatrixClass();
