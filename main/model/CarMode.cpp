/*
 * Checks a car and its tool against fixed limits, finds the files and the post that car mode uses,
 * and carries the settings a car job overrides out of the options and back. The checks only
 * report; TCarModeSettings::GiveBack is what writes to the options.
 */
#include "model/CarMode.h"

namespace {

// An empty folder stays empty, so the path becomes relative instead of starting at the root.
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

// With a default centre of 25 and a block 50 high, a car 45 tall centred at 21 has its bottom at 4
// and its top at 49: the result is -1.
double CarTopAboveBlock(double height, double centre, const TOptionValues& options) {
  return options.DefaultTorvexCarCentre - centre + height - options.DefaultTorvexBilletY;
}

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

namespace {

// The same fields of the settings and of the options, one way or the other.
template <class From, class To>
void CopyCarModeFields(const From& from, To& to) {
  // Take and GiveBack both run through this list, so a field added to TCarModeSettings must also
  // be added here or it is neither kept nor restored.
  to.BilletSizeX = from.BilletSizeX;
  to.BilletSizeY = from.BilletSizeY;
  to.BilletSizeZ = from.BilletSizeZ;
  to.DatumPosX = from.DatumPosX;
  to.DatumPosY = from.DatumPosY;
  to.DatumPosZ = from.DatumPosZ;
  to.XBorderSize = from.XBorderSize;
  to.YBorderSize = from.YBorderSize;
  to.CutPlaneHeight = from.CutPlaneHeight;
  to.CutPlaneType = from.CutPlaneType;
  to.LastPitchAngle = from.LastPitchAngle;
  to.LastTurnAngle = from.LastTurnAngle;
  to.LastRollAngle = from.LastRollAngle;
}

}  // namespace

TCarModeSettings TCarModeSettings::Take(const TOptions& options) {
  TCarModeSettings settings;
  CopyCarModeFields(options, settings);
  return settings;
}

void TCarModeSettings::GiveBack(TOptions& options) const { CopyCarModeFields(*this, options); }
