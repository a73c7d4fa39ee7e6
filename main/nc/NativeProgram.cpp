/*
 * Turns a job's enabled plans into the lines of a G-code program. Build writes the header, sends
 * the moves of one plan after another to WriteFNCMoves, which passes tool changes and arcs to
 * their own writers, and closes with the way home. The writers share modal state: last position,
 * feed, plane, tool and kind of move decide which words a line may leave out. That state and the
 * lines start fresh with the object, so one object writes one program.
 */
#include "nc/NativeProgram.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

#include "base/ControlsShown.h"
#include "base/NumberText.h"
#include "geometry/StockEntries.h"

namespace {

// An axis at or above this mark has no coordinate. As a float the number rounds to 1000000000, so
// a mark written with the same literal compares equal and fails the '<' tests in RapidLineFNC.
constexpr float kNoCoordinate = 999999999.0f;

bool IsMotion(TCNCMoveType type) {
  return type == TCNCMoveType::cncContourMove || type == TCNCMoveType::cncRoughingMove ||
         type == TCNCMoveType::cncContourArc || type == TCNCMoveType::cncRapid;
}

}  // namespace

QStringList TNativeProgram::Build(const QString& fileName) {
  const TNcModelValues& m = job_.Model;
  const TOptionValues& o = job_.Options;
  // For angles and percentages, which must not be converted in an inch program: a scale of 1 goes
  // out as 100.
  const auto metric = [](double value) { return FormatLength(TUnits::Metric, value); };
  const std::vector<const TMachiningData*> plans = OutputPlans(job_.Plans);

  AddDirectiveLine(QStringLiteral("(Millrook PRO output"));
  AddDirectiveLine(QStringLiteral("(") + QFileInfo(fileName).fileName());
  AddDirectiveLine(QStringLiteral("(DATE = \"") + QLocale().toString(job_.Today(), QLocale::ShortFormat) +
                   QStringLiteral("\""));
  if (m.ZDatumPos != 0)
    AddDirectiveLine(QStringLiteral("(Z Datum is ") + L(m.ZDatumPos) + QStringLiteral(" from top of Billet !"));
  AddProgramLine(m.Units == TUnits::Inch ? QStringLiteral("G20") : QStringLiteral("G21"));
  // lastPlane_ starts at 17 to match this line; without it a first arc in X and Y would go out
  // with no plane set.
  AddProgramLine(QStringLiteral("G17"));
  AddDirectiveLine(QStringLiteral("[BILLET X") + L(m.BilletSizeX) + QStringLiteral(" Y") + L(m.BilletSizeY) +
                   QStringLiteral(" Z") + L(m.BilletSizeZ));
  AddDirectiveLine(QStringLiteral("(******** Millrook Configuration ********"));
  AddDirectiveLine(QStringLiteral("(Original file: ") + m.FileName);
  if (!m.BitmapMode) {
    AddDirectiveLine(QStringLiteral("(Orientation X:") + metric(o.LastPitchAngle) + QStringLiteral(" Y:") +
                     metric(o.LastTurnAngle) + QStringLiteral(" Z:") + metric(o.LastRollAngle));
    AddDirectiveLine(QStringLiteral("(Cutplane Depth:") + L(m.CutPlane));
  }
  AddDirectiveLine(QStringLiteral("(Billet Size X:") + L(m.BilletSizeX) + QStringLiteral(" Y:") + L(m.BilletSizeY) +
                   QStringLiteral(" Z:") + L(m.BilletSizeZ));
  AddDirectiveLine(QStringLiteral("(Model Size X:") + L(m.CutModelSizeX));
  AddDirectiveLine(QStringLiteral("(Model Size Y:") + L(m.CutModelSizeY));
  AddDirectiveLine(QStringLiteral("(Model Size Z:") + L(m.CutModelSizeZ));
  AddDirectiveLine(QStringLiteral("(Model Scale:") + metric(m.CurrentScale * 100));
  AddDirectiveLine(QStringLiteral("(Model Rotation:") + metric(m.Rotation));
  if (m.BitmapMode) AddDirectiveLine(QStringLiteral("(Image relief depth:") + L(m.BMPDepthValue));
  AddDirectiveLine(QStringLiteral("(Model Distance from left X:") + L(m.ModelPosX));
  AddDirectiveLine(QStringLiteral("(Model Distance from bottom Y:") + L(m.ModelPosY));
  AddDirectiveLine(QStringLiteral("(Model Distance from top Z:") + L(m.ModelPosZ));
  AddDirectiveLine(QStringLiteral("(Border width X:") + L(o.XBorderSize));
  AddDirectiveLine(QStringLiteral("(Border width Y:") + L(o.YBorderSize));
  AddDirectiveLine(QStringLiteral("(Datum offset X:") + L(o.DatumPosX));
  AddDirectiveLine(QStringLiteral("(Datum offset Y:") + L(o.DatumPosY));
  AddDirectiveLine(QStringLiteral("(Datum offset Z:") + L(o.DatumPosZ));
  AddDirectiveLine(QStringLiteral("(Machining Plan List:"));
  for (const TMachiningData* plan : plans) {
    const TMachiningParams& p = plan->MachiningParams;
    AddDirectiveLine(QStringLiteral("(Machining Plan: ") + p.Description);
    AddDirectiveLine(QStringLiteral("[TOOLDEF T") + QString::number(p.ToolNum) + QStringLiteral(" D") +
                     L(2 * GetToolRadius(job_.Tools, p.ToolNum)));
  }
  AddDirectiveLine(QStringLiteral("(****************************************"));
  // One object serves the whole job, so that the ways into the stock are settled over the plans in
  // the order they are written.
  TStockEntries entries({m.BilletSizeX, m.BilletSizeY, m.BilletSizeZ}, o.ArcStepSize);
  for (const TMachiningData* plan : plans) {
    AddDirectiveLine(QStringLiteral("(******************"));
    AddDirectiveLine(QStringLiteral("(START Plan: ") + plan->MachiningParams.Description);
    WriteFNCMoves(*plan, entries.Moves(*plan, GuardToolOf(job_.Tools, plan->MachiningParams.ToolNum)));
    AddDirectiveLine(QStringLiteral("(END Plan: ") + plan->MachiningParams.Description);
    AddDirectiveLine(QStringLiteral("(******************"));
  }
  const int count = job_.Plans.Count();
  // Taken from the last plan in the list, or from the defaults when the list is empty. The height
  // is in the billet frame, so the datum comes off below: height 5 with datum 2 goes to 3.
  const double safeHeight =
      count > 0 ? job_.Plans.GetItemData(count).MachiningParams.SafeHeight : job_.DefaultParams.SafeHeight;
  AddProgramLine(QStringLiteral("G0 Z") + L(safeHeight - m.ZDatumPos));
  AddProgramLine(QStringLiteral("M05"));
  // Incremental, so that the way home leaves from where the tool is and never runs through the work zero.
  AddProgramLine(QStringLiteral("G91 G28 X0 Y0 Z0"));
  AddProgramLine(QStringLiteral("M30"));
  return lines_;
}

void TNativeProgram::AddDirectiveLine(const QString& line) {
  if (job_.Options.QuarrowDirectives) lines_.append(ControlsShown(line));
}

QString TNativeProgram::F(double feed) const {
  const bool inch = job_.Model.Units == TUnits::Inch;
  const double inUnits = inch ? feed / 25.4 : feed;
  // An inch program's four decimals wrote a feed below 0.00127 mm/min as 0, at which no control cuts, and one
  // of 0.0013 mm/min as twice itself: a feed gets the decimals that keep it within a thousandth of itself.
  QString text = L(feed);
  // Decimals are added one at a time until the text reads back close enough. In an inch program
  // 0.0013 mm/min is 0.0000511811: four decimals give 0.0001, five 0.00005, six 0.000051, and
  // seven give 0.0000512, which is 0.04 % off and is kept. A feed of 0 passes at once.
  for (int digits = inch ? 5 : 4; digits <= 15; ++digits) {
    const std::optional<double> written = TextToFloat(text);
    if (!written || std::fabs(*written - inUnits) <= 0.001 * std::fabs(inUnits)) break;
    text = FormatFixed(inUnits, 15, digits).value_or(text);
  }
  return text;
}

void TNativeProgram::RapidLineFNC(const TVector3f& end) {
  QString line = QStringLiteral("G0");
  if (end.X < kNoCoordinate) line += QStringLiteral(" X") + X(end.X);
  if (end.Y < kNoCoordinate) line += QStringLiteral(" Y") + Y(end.Y);
  if (end.Z < kNoCoordinate) line += QStringLiteral(" Z") + Z(end.Z);
  AddProgramLine(line);
}

void TNativeProgram::WriteFNCMoves(const TMachiningData& plan, const TPathArray& moves) {
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const TCNCMove& move = moves[i];
    switch (move.CNCMovetype) {
      case TCNCMoveType::cncRapid:
        RapidLineFNC(move.EndV);
        // G0 stays in force, so the next cutting line has to say G1 again; feedPending_ brings
        // both that word and the F word.
        feedPending_ = true;
        break;
      case TCNCMoveType::cncContourMove:
      case TCNCMoveType::cncRoughingMove: {
        // A move to the place already reached writes nothing and leaves the modal state alone.
        if (move.EndV == last_) continue;
        if (move.FirstPass != lastFirstPass_) feedPending_ = true;
        // Must run before the line is begun, because a new feed sets feedPending_, which calls for
        // G1.
        SetActiveFeed(FeedOfKind(move.Kind, cuttingFeed_, plungeFeed_));
        QString line = feedPending_ || lastKind_ == TCNCMoveType::cncContourArc ? QStringLiteral("G1 ") : QString();
        // Unchanged axes are left out, by exact comparison: from (0, 0, 5) to (10, 0, 5) at the
        // same feed, one straight cut after another, an X word is enough. After a rapid that
        // lacked a coordinate last_ holds the mark, so that axis is written again.
        if (move.EndV.X != last_.X) line += QStringLiteral("X") + X(move.EndV.X);
        if (move.EndV.Y != last_.Y) line += QStringLiteral("Y") + Y(move.EndV.Y);
        if (move.EndV.Z != last_.Z) line += QStringLiteral("Z") + Z(move.EndV.Z);
        if (feedPending_) line += QStringLiteral("F") + F(activeFeed_);
        feedPending_ = false;
        lastFirstPass_ = move.FirstPass;
        AddProgramLine(line);
        break;
      }
      case TCNCMoveType::cncSelectTool:
        WriteFNCToolChange(plan, moves, i);
        lastKind_ = move.CNCMovetype;
        // Skips the update of last_, since this move's coordinates carry the tool number and not a
        // place.
        continue;
      case TCNCMoveType::cncContourArc:
        if (move.EndV == last_) continue;
        SetActiveFeed(FeedOfKind(move.Kind, cuttingFeed_, plungeFeed_));
        WriteFNCArc(move);
        break;
      default:
        continue;
    }
    last_ = move.EndV;
    lastKind_ = move.CNCMovetype;
  }
}

void TNativeProgram::WriteFNCToolChange(const TMachiningData& plan, const TPathArray& moves, std::size_t index) {
  const TMachiningParams& p = plan.MachiningParams;
  // The plan's own number, an integer: the move's coordinate copy is exact only up to 2^24.
  const int tool = p.ToolNum;
  // currentTool_ starts at 0, so a first tool with another number is changed in. A plan whose tool
  // is already loaded gets just its speed and feeds.
  if (tool != currentTool_) {
    // The home move switches to incremental; the G90 of the change line below returns to absolute
    // before further coordinates.
    AddProgramLine(QStringLiteral("G91 G28 X0 Y0 Z0"));
    AddProgramLine(QStringLiteral("M05"));
    AddProgramLine(QStringLiteral("G90 M6 T") + QString::number(tool));
  }
  AddProgramLine(QStringLiteral("M03 S") + QString::number(p.Speed));
  activeFeed_ = cuttingFeed_ = p.Feed;
  plungeFeed_ = PlungeFeed(job_.Options, p.Feed);
  currentTool_ = tool;
  feedPending_ = true;
  // At least two moves must follow. The tool then goes over the end of the first in X and Y, with
  // no Z word, and last_ takes these two axes so that the next feed move need not repeat them.
  if (index + 2 < moves.size() && IsMotion(moves[index + 1].CNCMovetype)) {
    const TVector3f& next = moves[index + 1].EndV;
    AddProgramLine(QStringLiteral("G0 X") + X(next.X) + QStringLiteral(" Y") + Y(next.Y));
    last_.X = next.X;
    last_.Y = next.Y;
  }
}

void TNativeProgram::WriteFNCArc(const TCNCMove& move) {
  // Refers to last_, which WriteFNCMoves moves on after this call; changing it in here would shift
  // the arc's start.
  const TVector3f& start = last_;
  const TVector3f& end = move.EndV;
  const TVector3f& centre = move.CentreV;
  const TArcPlane code = GetArcPlaneCode(move.NormalV.X, move.NormalV.Y, move.NormalV.Z);
  QStringList arcLines;
  // An arc that has no plane word, or that leaves its plane, is written as straight lines through
  // interpolated points.
  if (code.Plane == 999 || LeavesArcPlane(code, start, end)) {
    InterpolateArc(start, end, centre, &arcPoints_, job_.Options.ArcStepSize, move.NormalV);
    for (const TVector3f& p : arcPoints_)
      arcLines << QStringLiteral("G1X") + X(p.X) + QStringLiteral("Y") + Y(p.Y) + QStringLiteral("Z") + Z(p.Z);
  } else {
    // In-plane axes: 17 (X, Y), 18 (X, Z), 19 (Y, Z).
    const float s[3] = {start.X, start.Y, start.Z}, e[3] = {end.X, end.Y, end.Z}, c[3] = {centre.X, centre.Y, centre.Z};
    const int u = code.Plane == 19 ? 1 : 0;
    const int v = code.Plane == 17 ? 1 : 2;
    static const char* const kAxisLetters[3] = {"X", "Y", "Z"};
    static const char* const kCentreLetters[3] = {"I", "J", "K"};
    const auto axisWord = [&](int axis) {
      const QString value = axis == 0 ? X(e[0]) : axis == 1 ? Y(e[1]) : Z(e[2]);
      return QLatin1StringView(kAxisLetters[axis]) + value;
    };
    // The centre is written relative to the arc's start, so no datum comes off: start (10, 0) and
    // centre (0, 0) give -10 and 0, radius 10. An arc with a radius under MinArcRadius becomes one
    // straight line to its end.
    const float du = c[u] - s[u], dv = c[v] - s[v];
    if (std::sqrt(du * du + dv * dv) < job_.Options.MinArcRadius) {
      arcLines << QStringLiteral("G01") + axisWord(u) + axisWord(v);
    } else {
      QString line;
      if (code.Plane != lastPlane_) {
        line = QStringLiteral("G") + QString::number(code.Plane);
        lastPlane_ = code.Plane;
      }
      line += QStringLiteral("G") + QString::number(code.Direction) + axisWord(u) + axisWord(v) +
              QLatin1StringView(kCentreLetters[u]) + L(du) + QLatin1StringView(kCentreLetters[v]) + L(dv);
      arcLines << line;
    }
  }
  // When the arc was split into lines the F word goes on the first and holds for the rest.
  if (feedPending_ && !arcLines.isEmpty()) arcLines.front() += QStringLiteral("F") + F(activeFeed_);
  feedPending_ = false;
  lines_ += arcLines;
}
