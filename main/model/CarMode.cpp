#include "model/CarMode.h"

namespace {

QString WithSeparator(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')) || folder.isEmpty()
             ? folder
             : folder + QLatin1Char('/');
}

}  // namespace

TCarSizeWarnings CarSizeWarnings(double sizeX, double sizeY, double sizeZ) {
  return {sizeX > kCarMaxLength, sizeY > kCarMaxHeight, sizeZ > kCarMaxWidth};
}

bool CarCentreInRange(double centre) { return centre >= 21 && centre <= 29; }

bool CarToolOK(const TToolOffsets& tools) {
  if (tools.Count() < 1) return false;
  const TToolData& tool = tools.GetItemData(1);
  return tool.ToolType() == TCutterTypes::ctBallNose && tool.Diameter() > 6.34 && tool.Diameter() < 6.36;
}

int CarPostIndex(const QStringList& posts) {
  for (int i = 0; i < posts.size(); ++i)
    if (posts[i].compare(kCarPostName, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString CarPlanListPath(const QString& programFolder) {
  return WithSeparator(programFolder) + QStringLiteral("TorvexCarPlan.mrp");
}

QString CarHelpPath(const QString& programFolder) {
  return WithSeparator(programFolder) + QStringLiteral("Tutorials/Millrook Pro Car Wizard.pdf");
}

TCarModeSettings TCarModeSettings::Take(const TOptions& o) {
  TCarModeSettings s;
  s.BilletSizeX = o.BilletSizeX;
  s.BilletSizeY = o.BilletSizeY;
  s.BilletSizeZ = o.BilletSizeZ;
  s.DatumPosX = o.DatumPosX;
  s.DatumPosY = o.DatumPosY;
  s.DatumPosZ = o.DatumPosZ;
  s.XBorderSize = o.XBorderSize;
  s.YBorderSize = o.YBorderSize;
  s.CutPlaneHeight = o.CutPlaneHeight;
  s.CutPlaneType = o.CutPlaneType;
  s.LastPitchAngle = o.LastPitchAngle;
  s.LastTurnAngle = o.LastTurnAngle;
  s.LastRollAngle = o.LastRollAngle;
  return s;
}

void TCarModeSettings::GiveBack(TOptions& o) const {
  o.BilletSizeX = BilletSizeX;
  o.BilletSizeY = BilletSizeY;
  o.BilletSizeZ = BilletSizeZ;
  o.DatumPosX = DatumPosX;
  o.DatumPosY = DatumPosY;
  o.DatumPosZ = DatumPosZ;
  o.XBorderSize = XBorderSize;
  o.YBorderSize = YBorderSize;
  o.CutPlaneHeight = CutPlaneHeight;
  o.CutPlaneType = CutPlaneType;
  o.LastPitchAngle = LastPitchAngle;
  o.LastTurnAngle = LastTurnAngle;
  o.LastRollAngle = LastRollAngle;
}
