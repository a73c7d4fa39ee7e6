/*
 * Checks a job, builds its NC program and puts the lines on disk, either through a post definition
 * or in the native dialect. Both ways refuse plans that need recalculation, build the lines in
 * memory, write the file in one step and then hand its name on where the job asks for it. The
 * posted way keeps its state in post_, so the post must be chosen before its unit, file or lines
 * are used. The remaining functions propose file names, build dialog texts and find the saved post
 * in a list.
 */
#include "nc/NcOutput.h"

#include <QFileInfo>

#include <cmath>
#include <set>

#include "base/MainMessages.h"
#include "geometry/StockEntries.h"
#include "nc/NativeProgram.h"

namespace {

QString ChangeFileExt(const QString& file, const QString& extensionWithDot) {
  const QFileInfo info(file);
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString stem = dot < 0 ? name : name.left(dot);
  const QString folder = file.left(file.size() - name.size());
  return folder + stem + extensionWithDot;
}

QString FileNameOnly(const QString& file) { return QFileInfo(file).fileName(); }

// Plans marked for recalculation would go out with the moves of their old geometry or tool.
QString RecalculationRefusal(const std::vector<const TMachiningData*>& plans) {
  for (const TMachiningData* plan : plans)
    if (plan->Status == TStatus::stReCalculate)
      return QStringLiteral("The machining plan \"%1\" must be recalculated before the NC program is written.")
          .arg(plan->MachiningParams.Description);
  return {};
}

// A program named as one of the job's own files (through a definition's extension, say) would destroy it.
QString InputRefusal(const QString& fileName, const QStringList& inputs) {
  // Canonical paths see through links and relative parts, so one file under two spellings is still
  // recognised. The path is empty when the file does not exist, and a program under a new name can
  // overwrite no input.
  const QString target = QFileInfo(fileName).canonicalFilePath();
  if (target.isEmpty()) return {};
  for (const QString& input : inputs)
    if (!input.isEmpty() && QFileInfo(input).canonicalFilePath() == target)
      return QStringLiteral("%1 is a file this job reads; the program is not written over it.").arg(fileName);
  return {};
}

TNcResult SaveProgram(const QString& fileName, const QStringList& lines) {
  const FileWriteResult written = WriteFileAtomically(fileName, NcProgramBytes(lines));
  if (!written) return TNcResult::Failed(written.error);
  return {};
}

}  // namespace

// Disabled plans are filtered out first, so one of them that needs recalculation does not hold up
// the program.
QString RecalculationRefusal(const TMachiningList& plans) { return RecalculationRefusal(OutputPlans(plans)); }

// The pointers lead to the list's own plans, in its order, and are good only while the list keeps
// those plans.
std::vector<const TMachiningData*> OutputPlans(const TMachiningList& plans) {
  std::vector<const TMachiningData*> output;
  for (int i = 1; i <= plans.Count(); ++i)
    if (plans.ItemAt(i)->Status != TStatus::stDisabled) output.push_back(plans.ItemAt(i));
  return output;
}

double GetToolRadius(const TToolOffsets& tools, int toolNumber) {
  // GetItemData brings a number outside the table to its first or last tool but needs at least one
  // tool, hence the count test. With no tools or no diameter the radius is 3.175, that of a 6.35
  // mm tool.
  const double diameter = tools.Count() > 0 ? tools.GetItemData(toolNumber).Diameter() : 0;
  return diameter > 0 ? diameter / 2 : 3.175;
}

double PlungeFeed(const TOptionValues& options, double cuttingFeed) {
  // The plunge rate can lower the feed but not raise it: with a cutting feed of 800, a rate of 200
  // gives 200, while 0 or 900 gives 800.
  const double plunge = options.LastPlungeRate;
  return plunge > 0 && plunge < cuttingFeed ? plunge : cuttingFeed;
}

QByteArray NcProgramBytes(const QStringList& lines) {
  QByteArray bytes;
  qsizetype size = 0;
  // An estimate that saves reallocations, with one byte for each UTF-16 unit and two for the line
  // end. Text outside ASCII can take more, and the array then grows.
  for (const QString& line : lines) size += line.size() + 2;
  bytes.reserve(size);
  for (const QString& line : lines) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }
  return bytes;
}

// The finished lines stay in post_.CNCProg, where WritePostedProgram picks them up. The post is
// selected before InchMode is asked, since the unit belongs to the selected definition.
TNcResult TNcOutput::BuildPostedProgram(const TNcJob& job, int postIndex, const QString& fileName, bool leftHand) {
  const std::vector<const TMachiningData*> plans = OutputPlans(job.Plans);
  if (const QString refusal = RecalculationRefusal(plans); !refusal.isEmpty()) return TNcResult::Failed(refusal);
  post_.SetPostFileIndex(postIndex);
  if (!post_.DefinitionError().isEmpty()) return TNcResult::Failed(post_.DefinitionError());
  const TNcModelValues& m = job.Model;
  const TOptionValues& o = job.Options;
  // The comments speak the unit the post writes the moves in, whatever unit the window shows.
  const TUnits units = post_.InchMode() ? TUnits::Inch : TUnits::Metric;
  const auto L = [&](double value) { return FormatLength(units, value); };
  const auto metric = [](double value) { return FormatLength(TUnits::Metric, value); };
  try {
    // PostPlanMoves gives the post billet-frame positions, so the datum has to be known to it
    // before the first move.
    post_.SetShift(0, m.XDatumPos);
    post_.SetShift(1, m.YDatumPos);
    post_.SetShift(2, m.ZDatumPos);
    post_.SetAppName(QStringLiteral("Millrook PRO"));
    post_.AddComment(QStringLiteral("File: ") + FileNameOnly(fileName));
    if (m.ZDatumPos != 0) post_.AddComment(QStringLiteral("Z Datum is ") + L(m.ZDatumPos) + QStringLiteral(" from top of Billet !"));
    post_.SetBillet(0, m.BilletSizeX);
    post_.SetBillet(1, m.BilletSizeY);
    post_.SetBillet(2, m.BilletSizeZ);
    post_.AddComment(QStringLiteral("******** Millrook Configuration ********"));
    post_.SetSourceFile(m.FileName);
    if (!m.BitmapMode) {
      post_.AddComment(QStringLiteral("Orientation X:") + metric(o.LastPitchAngle) + QStringLiteral(" Y:") +
                       metric(o.LastTurnAngle) + QStringLiteral(" Z:") + metric(o.LastRollAngle));
      post_.AddComment(QStringLiteral("Cutplane Depth:") + L(m.CutPlane));
    }
    post_.AddComment(QStringLiteral("Billet Size X:") + L(m.BilletSizeX) + QStringLiteral(" Y:") + L(m.BilletSizeY) +
                     QStringLiteral(" Z:") + L(m.BilletSizeZ));
    post_.AddComment(QStringLiteral("Model Size X:") + L(m.CutModelSizeX));
    post_.AddComment(QStringLiteral("Model Size Y:") + L(m.CutModelSizeY));
    post_.AddComment(QStringLiteral("Model Size Z:") + L(m.CutModelSizeZ));
    post_.AddComment(QStringLiteral("Model Scale:") + metric(m.CurrentScale * 100));
    post_.AddComment(QStringLiteral("Model Rotation:") + metric(m.Rotation));
    if (m.BitmapMode) post_.AddComment(QStringLiteral("Image relief depth:") + L(m.BMPDepthValue));
    post_.AddComment(QStringLiteral("Model Distance from left X:") + L(m.ModelPosX));
    post_.AddComment(QStringLiteral("Model Distance from bottom Y:") + L(m.ModelPosY));
    post_.AddComment(QStringLiteral("Model Distance from top Z:") + L(m.ModelPosZ));
    post_.AddComment(QStringLiteral("Border width X:") + L(o.XBorderSize));
    post_.AddComment(QStringLiteral("Border width Y:") + L(o.YBorderSize));
    post_.AddComment(QStringLiteral("Datum offset X:") + L(o.DatumPosX));
    post_.AddComment(QStringLiteral("Datum offset Y:") + L(o.DatumPosY));
    post_.AddComment(QStringLiteral("Datum offset Z:") + L(o.DatumPosZ));
    post_.AddComment(QString(44, u'*'));
    // The header's spindle and feed words show the first plan's values.
    for (auto plan = plans.rbegin(); plan != plans.rend(); ++plan) {
      // Running backwards leaves the first plan's values set last: with speeds 12000 and 8000 the
      // calls are 8000, then 12000.
      post_.SetSpeed((*plan)->MachiningParams.Speed);
      post_.SetFeed((*plan)->MachiningParams.Feed);
    }
    post_.AddComment(QStringLiteral("Machining Plan List:"));
    for (const TMachiningData* plan : plans) {
      const TMachiningParams& p = plan->MachiningParams;
      post_.AddComment(QStringLiteral("Machining Plan: ") + p.Description);
      post_.AddComment(QStringLiteral("TOOL DATA T") + QString::number(p.ToolNum) + QStringLiteral(" D") +
                       L(2 * GetToolRadius(job.Tools, p.ToolNum)));
    }
    post_.AddComment(QString(40, u'*'));
    if (leftHand) post_.AddDirectCode(QStringLiteral("M71"));
    post_.Header();
    // Shared by the plans and used in output order, so that the ways into the stock are settled
    // over the whole job. The moves posted are those it returns.
    TStockEntries entries({m.BilletSizeX, m.BilletSizeY, m.BilletSizeZ}, o.ArcStepSize);
    for (const TMachiningData* plan : plans) {
      const TMachiningParams& p = plan->MachiningParams;
      // One three-thousandth of the plan's path count, rounded: 10000 gives 3, while 1500 or fewer
      // gives 0.
      post_.SetUpdateEvery(static_cast<int>(std::lrint(static_cast<float>(plan->PathCount()) / 3000.0f)));
      // Set again for each plan, because the header loop or the plan before left its own values in
      // the post.
      post_.SetSpeed(p.Speed);
      post_.SetFeed(p.Feed);
      post_.AddComment(QString(18, u'*'));
      post_.AddComment(QStringLiteral("START Plan: ") + p.Description);
      PostPlanMoves(*plan, entries.Moves(*plan, GuardToolOf(job.Tools, p.ToolNum)), PlungeFeed(o, p.Feed));
      post_.AddComment(QStringLiteral("END Plan: ") + p.Description);
      post_.AddComment(QString(18, u'*'));
    }
    post_.Footer();
  } catch (const TPostFormatError& error) {
    // The lines written before the error are dropped, so that no half-finished program is left to
    // be saved.
    post_.CNCProg.clear();
    return TNcResult::Failed(error.Message());
  }
  return {};
}

void TNcOutput::PostPlanMoves(const TMachiningData& plan, const TPathArray& moves, double plungeFeed) {
  const double cuttingFeed = plan.MachiningParams.Feed;
  const std::size_t count = moves.size();
  for (std::size_t i = 0; i < count; ++i) {
    const TCNCMove& move = moves[i];
    const TVector3f& e = move.EndV;
    switch (move.CNCMovetype) {
      case TCNCMoveType::cncContourMove:
      case TCNCMoveType::cncRoughingMove:
        post_.SetFeed(FeedOfKind(move.Kind, cuttingFeed, plungeFeed));
        post_.FeedMove(TAxisSet::XYZ(), AxisPositionsXYZ(e.X, e.Y, e.Z));
        break;
      case TCNCMoveType::cncRapid:
        post_.RapidMove(TAxisSet::XYZ(), AxisPositionsXYZ(e.X, e.Y, e.Z));
        break;
      case TCNCMoveType::cncSelectTool: {
        // The plan's own number, an integer: the move's coordinate copy is exact only up to 2^24.
        post_.SetTool(plan.MachiningParams.ToolNum);
        // With two or more moves to come, the tool is taken over the end of the first in X and Y.
        // Z is left out, so the height is left to the moves that follow.
        if (i + 2 < count) {
          const TCNCMove& next = moves[i + 1];
          const TCNCMoveType t = next.CNCMovetype;
          if (t == TCNCMoveType::cncContourMove || t == TCNCMoveType::cncRoughingMove ||
              t == TCNCMoveType::cncContourArc || t == TCNCMoveType::cncRapid)
            post_.RapidMove(TAxisSet::XY(), AxisPositionsXY(next.EndV.X, next.EndV.Y));
        }
        break;
      }
      case TCNCMoveType::cncContourArc: {
        const TVector3f& c = move.CentreV;
        const TVector3f& n = move.NormalV;
        post_.SetFeed(FeedOfKind(move.Kind, cuttingFeed, plungeFeed));
        post_.ArcMove(TAxisSet::XYZ(), AxisPositionsXYZ(e.X, e.Y, e.Z), AxisPositionsXYZ(c.X, c.Y, c.Z),
                      AxisPositionsXYZ(n.X, n.Y, n.Z));
        break;
      }
      default:
        break;
    }
  }
}

TNcResult TNcOutput::WritePostedProgram(const TNcJob& job, int postIndex, const QString& fileName, bool leftHand) {
  // Building comes first because it selects the post, whose own file is needed among the inputs
  // below.
  TNcResult built = BuildPostedProgram(job, postIndex, fileName, leftHand);
  if (!built) return built;
  QStringList inputs = job.Inputs;
  inputs << job.Model.FileName << post_.PostFile();
  if (const QString refusal = InputRefusal(fileName, inputs); !refusal.isEmpty()) return TNcResult::Failed(refusal);
  TNcResult saved = SaveProgram(fileName, post_.CNCProg);
  // A left-hand program is saved but not handed over, and neither is one whose save failed.
  if (saved && !leftHand && job.HandOver) job.HandOver(fileName);
  return saved;
}

TNcResult TNcOutput::BuildNativeProgram(const TNcJob& job, const QString& fileName, QStringList& lines) {
  // Emptied first, so that a refusal does not leave the caller with the lines of an earlier
  // program.
  lines.clear();
  if (const QString refusal = RecalculationRefusal(OutputPlans(job.Plans)); !refusal.isEmpty())
    return TNcResult::Failed(refusal);
  lines = TNativeProgram(job).Build(fileName);
  TNcResult built;
  std::set<int> tools;
  // A set counts different numbers: plans with tools 1, 2 and 1 make two and bring the warning,
  // while 1 and 1 bring none.
  for (const TMachiningData* plan : OutputPlans(job.Plans)) tools.insert(plan->MachiningParams.ToolNum);
  if (tools.size() > 1) built.warnings << MainMessage(TMainMessage::NativeToolLengths);
  return built;
}

TNcResult TNcOutput::WriteNativeProgram(const TNcJob& job, const QString& fileName) {
  QStringList lines;
  TNcResult built = BuildNativeProgram(job, fileName, lines);
  if (!built) return built;
  TNcResult saved = SaveProgram(fileName, lines);
  if (!saved) return saved;
  if (job.HandOver) job.HandOver(fileName);
  // Returns built and not saved, because built carries the warnings.
  return built;
}

QString ProposedPostedFileName(bool torvexMode, bool lastFileWasPicture, const QString& lastModelFile,
                               const QString& lastPictureFile, const QString& extension) {
  // Tested before the picture case. The _RHS mark is what LeftHandFileName looks for: part.stl
  // with nc gives part_RHS.nc, without a folder.
  if (torvexMode) return FileNameOnly(ChangeFileExt(lastModelFile, QStringLiteral("_RHS.") + extension));
  if (lastFileWasPicture) return FileNameOnly(ChangeFileExt(lastPictureFile, QStringLiteral(".") + extension));
  return FileNameOnly(ChangeFileExt(lastModelFile, QStringLiteral(".") + extension));
}

QString ProposedNativeFileName(const QString& lastModelFile) {
  return FileNameOnly(ChangeFileExt(lastModelFile, QStringLiteral(".fnc")));
}

QString LeftHandFileName(const QString& rightHandFile, const QString& extension) {
  const QString name = FileNameOnly(rightHandFile);
  const QString folder = rightHandFile.left(rightHandFile.size() - name.size());
  const qsizetype at = name.indexOf(QStringLiteral("_RHS"), 0, Qt::CaseInsensitive);
  if (at < 0) return folder + FileNameOnly(ChangeFileExt(name, QStringLiteral("_LHS.") + extension));
  // The replacement keeps the case the name was written in.
  QString left = name;
  const QString found = name.mid(at, 4);
  QString replacement = found;
  // One letter changes and the others keep their case: _rhs becomes _lhs, and _Rhs becomes _Lhs.
  replacement[1] = found[1].isLower() ? u'l' : u'L';
  left.replace(at, 4, replacement);
  return folder + left;
}

// Descriptions and patterns alternate, split by bars. PostedSaveFilter gives the form that Qt's
// file dialogs read, with ;; between the filters.
QString PostedDialogFilter(const QString& displayName, const QString& extension) {
  return displayName + QStringLiteral(" Files (*.") + extension + QStringLiteral(")|*.") + extension +
         QStringLiteral("|All Files (*.*)|*.*");
}

QString PostedSaveFilter(const QString& displayName, const QString& extension) {
  return displayName + QStringLiteral(" Files (*.") + extension + QStringLiteral(");;All Files (*)");
}

QString OverwriteQuestion(const QString& fileName) {
  return QStringLiteral("The file %1, already exists.\r\rDo wish to overwrite it?").arg(fileName);
}

// Unlike ProposedNativeFileName this keeps the folder, so the program lands beside its project:
// jobs/part.MK3 gives jobs/part.fnc.
QString BatchNativeFileName(const QString& projectFile) { return ChangeFileExt(projectFile, QStringLiteral(".fnc")); }

namespace {

// The post listed as `name`, or else in other capitals: the common folder's files are listed in capitals,
// which a name written after the file need not have.
qsizetype NamedPostIndex(const QString& name, const QStringList& names) {
  // The exact match is sought through the whole list first, so that an earlier name in other
  // capitals does not win over it.
  if (const qsizetype exact = names.indexOf(name); exact >= 0) return exact;
  for (qsizetype i = 0; i < names.size(); ++i)
    if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace

// The stored name goes first, then the stored number, then 0. The number also serves when the name
// is not listed, so the result alone does not show that the saved post was found;
// OptionsPostMissing tells that.
int OptionsPostIndex(const TOptionValues& options, const QStringList& names) {
  if (!options.LastPostName.isEmpty())
    if (const qsizetype named = NamedPostIndex(options.LastPostName, names); named >= 0) return static_cast<int>(named);
  return options.LastPostIndex >= 0 && options.LastPostIndex < names.size() ? options.LastPostIndex : 0;
}

// A stored name decides alone: with a name not listed and number 2 of 5 posts this gives true,
// although OptionsPostIndex returns 2. An empty list gives true as well.
bool OptionsPostMissing(const TOptionValues& options, const QStringList& names) {
  if (!options.LastPostName.isEmpty()) return NamedPostIndex(options.LastPostName, names) < 0;
  return options.LastPostIndex < 0 || options.LastPostIndex >= names.size();
}
