#pragma once
// The kernel's one transformation entity (IGES type 124): a 3x4 affine matrix, applied to a point before the
// matrix its own transformation reference names, and so on up the chain. VDA-FS TMAT statements are read into
// it too.

#include <array>

#include "Evaluator/EntityTransform.h"
#include "Geometry/Quaternion.h"
#include "Formats/IGES/IGESBase.h"

class CEntityDatabase;

class IGESTransformationMatrix : public IGESBase, public CEntityPointTransform {
public:
  // Twelve values in the IGES order R11 R12 R13 T1 R21 R22 R23 T2 R31 R32 R33 T3.
  using Values = std::array<double, 12>;

  IGESTransformationMatrix() : IGESBase(124) {}

  bool CheckDirectoryEntry(CIGESFile& file) override;
  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  // A VDA-FS TMAT statement: the rotation by rows, then the translation.
  bool InputVDARecord(CTextRecordPtr& record, EntityList& created) override;

  CVector3d TransformPoint(const CVector3d& p) const override;
  CVector3d TransformVector(const CVector3d& v) const override;

  // The rotation of the three angles, without translation: column k of R is the image of unit axis k.
  void SetFromRotation(const CRotationAngles& angles);
  // A form outside 0, 1, 10, 11, 12 is warned and kept; the determinant is stored.
  void CheckFormAndDeterminant();
  void SetValues(const Values& values);
  const Values& GetValues() const { return values_; }
  double GetDeterminant() const { return determinant_; }
  void SetDeterminant(double determinant) { determinant_ = determinant; }

private:
  Values values_{};
  double determinant_ = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};

// The first matrix of the database equal in all values and the determinant with the same parent, else a new
// one made from `source`'s attributes.
CEntityKey FindOrCreateTransformationMatrix(CEntityDatabase* database, CEntityKey source,
                                            const IGESTransformationMatrix::Values& values, double determinant,
                                            CEntityKey parent);
// The same with the source already open (an entity that is being read or completed).
CEntityKey FindOrCreateTransformationMatrix(CEntityDatabase* database, const CGeometryBase& source,
                                            const IGESTransformationMatrix::Values& values, double determinant,
                                            CEntityKey parent);
// A chain that applies `entity`'s chain, then `outer`'s; `entity`'s own chain stays as it is.
CEntityKey CopyTransformationChain(CEntityDatabase* database, CEntityKey entity, CEntityKey outer);
