#include "Formats/IGES/Entities/Surfaces/IGESElementarySurfaces.h"

#include "Formats/IGES/IGESRecordPtr.h"

void IGESSphere::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  for (double* value : {&radius, &x, &y, &z}) fields.Real(*value);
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

void IGESElementarySurface::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  for (Field field : Layout()) switch (field) {
      case Field::Location: fields.Ref(location); break;
      case Field::Axis:
      case Field::FormOneAxis: fields.Ref(axis); break;
      case Field::FormOneReference: fields.Ref(reference); break;
      case Field::Radius: fields.Real(radius); break;
      case Field::Second: fields.Real(second); break;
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
