#include "Formats/IGES/Entities/Surfaces/IGESElementarySurfaces.h"

#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/Entities/IGESArchiveFields.h"

void IGESSphere::Write(EntityArchive& archive) const {
  iges_archive::WriteVersion(archive, 1);
  IGESBase::Write(archive);
  for (double value : {radius, x, y, z}) archive.WriteDouble(value);
}

void IGESSphere::Read(EntityArchive& archive) {
  iges_archive::ReadVersion(archive, {1});
  IGESBase::Read(archive);
  for (double* value : {&radius, &x, &y, &z}) archive.ReadDouble(*value);
}

bool IGESSphere::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  radius = cursor.ReadReal();
  x = cursor.ReadReal();
  y = cursor.ReadReal();
  z = cursor.ReadReal();
  ReadParameterTrailer(cursor);
  CheckRecordEnd(cursor);
  CheckFormNumber(0, 0);
  return true;
}

void IGESElementarySurface::Write(EntityArchive& archive) const {
  iges_archive::WriteVersion(archive, 1);
  IGESBase::Write(archive);
  for (Field field : Layout()) switch (field) {
      case Field::Location: archive.WriteEntityReference(location); break;
      case Field::Axis:
      case Field::FormOneAxis: archive.WriteEntityReference(axis); break;
      case Field::FormOneReference: archive.WriteEntityReference(reference); break;
      case Field::Radius: archive.WriteDouble(radius); break;
      case Field::Second: archive.WriteDouble(second); break;
    }
}

void IGESElementarySurface::Read(EntityArchive& archive) {
  iges_archive::ReadVersion(archive, {1});
  IGESBase::Read(archive);
  for (Field field : Layout()) switch (field) {
      case Field::Location: archive.ReadEntityReference(location); break;
      case Field::Axis:
      case Field::FormOneAxis: archive.ReadEntityReference(axis); break;
      case Field::FormOneReference: archive.ReadEntityReference(reference); break;
      case Field::Radius: archive.ReadDouble(radius); break;
      case Field::Second: archive.ReadDouble(second); break;
    }
}

bool IGESElementarySurface::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  CheckFormNumber(0, 1);
  const bool formOne = GetFormNumber() == 1;
  for (Field field : Layout()) switch (field) {
      case Field::Location: location = cursor.ReadPointer(); break;
      case Field::Axis: axis = cursor.ReadPointer(); break;
      case Field::FormOneAxis:
        if (formOne) axis = cursor.ReadPointer();
        break;
      case Field::FormOneReference:
        if (formOne) reference = cursor.ReadPointer();
        break;
      case Field::Radius: radius = cursor.ReadReal(); break;
      case Field::Second: second = cursor.ReadReal(); break;
    }
  ReadParameterTrailer(cursor);
  CheckRecordEnd(cursor);
  return true;
}
