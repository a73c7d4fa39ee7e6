/*
 * Builds the point table in memory and only then puts it on disk. BuildTable writes the BEGIN
 * line, the installation's header, one fixed-width row per vector that is accessible and not
 * excluded, and the closing line; Execute checks the probe definitions before it and replaces the
 * target file after it. The plan's defaults are expressions on the inspection vectors plan set as
 * its input, and the rows come from that plan's output collection. A header or write error ends in
 * a log line and a false result.
 */
#include "Plans/Inspection/InspectionCNCFilePlan.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityFactory.h"
#include "Database/TessCollection.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Plans/Inspection/InspectionVectorsPlan.h"
#include "Runtime/BoundedFileRead.h"
#include "Runtime/Exceptions.h"
#include "Runtime/FileException.h"
#include "Runtime/Ids.h"
#include "Runtime/InspectionProbeDefinitions.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/Paths.h"
#include "Runtime/SafeFileReplacement.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Inspection/InspectionVector.h"

namespace {

// The header copied into every table is a few lines for the control.
constexpr std::uint64_t kLargestHeader = std::uint64_t(1) << 20;

// Makes the text of an expression on parameter `id` of the input vectors plan, so that the
// defaults follow that plan; EvaluateR serves the two lengths, EvaluateS the texts.
CString Input(const char16_t* evaluate, ParameterId id) {
  return CString(evaluate) + u"(InspectionVectorData(), " + IntToString(ToInt(id)) + u")";
}

// The control reads Windows text.
void AppendLine(std::string& table, const std::string& line) {
  table += line;
  table += "\r\n";
}

// printf's "%-*s": the text, padded on the right to `width`.
void AppendPadded(std::string& table, std::string_view text, std::size_t width) {
  // Longer text is not cut: it pushes the rest of the row to the right, so the columns line up
  // only while each field fits its width.
  table += text;
  if (text.size() < width) table.append(width - text.size(), ' ');
}

}  // namespace

CInspectionCNCFilePlan::CInspectionCNCFilePlan() : CPlanBase(kTypeNumber) {
  using QuantityKind::Length;
  AddInput(ParameterId::InspectionVectorData, PlanLinkKind::Dependency, CEntityKey(), true);
  AddStringParameter(ParameterId::InspectionVectorsData, u"");
  AddRealExpressionParameter(ParameterId::InspectionCNCProbeDiameter, Length,
                             Input(u"EvaluateR", ParameterId::InspectionProbeDiameter), u"DDV_MinDistance(%1, 0)");
  AddRealExpressionParameter(ParameterId::InspectionCNCProbeDistance, Length,
                             Input(u"EvaluateR", ParameterId::InspectionProbeDistance),
                             u"DDV_MinMaxDistance(%1, 0.25, 2.0)");
  AddIntParameter(ParameterId::InspectionCNCValidPoints, 0);
  AddIntParameter(ParameterId::InspectionCNCInvalidPoints, 0);
  // Joins the vectors plan's folder, a backslash, the project prefix, a dot and the extension; the
  // folder loses its own trailing slash first, which keeps the separator single.
  AddExpressionParameter(ParameterId::InspectionCNCFileName, CMacroType::String, QuantityKind::FileName,
                         u"StripTrailingSlash(" + Input(u"EvaluateS", ParameterId::InspectionFolder).str() +
                             u") + \"\\\\\" + GetProjectPrefix() + \".\" + " +
                             Input(u"EvaluateS", ParameterId::InspectionFileExtension).str());
  AddExpressionParameter(ParameterId::InspectionCNCFileType, CMacroType::String, QuantityKind::FileName,
                         Input(u"EvaluateS", ParameterId::InspectionFileType));
  AddExpressionParameter(ParameterId::InspectionCNCFileExtension, CMacroType::String, QuantityKind::FileName,
                         Input(u"EvaluateS", ParameterId::InspectionFileExtension));
}

void CInspectionCNCFilePlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CInspectionCNCFilePlan::Read(EntityArchive& archive) {
  // Any version but kClassVersion, which Write puts first, ends in an exception before the base
  // class reads anything.
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

// On failure the table already holds its BEGIN line, so a caller must drop it, as Execute does.
// With no input plan or no output collection the result is still true, and the table has the
// header and the fixed lines but no rows.
bool EvaInspectionCNCFilePlan::BuildTable(const CString& fileName, const CString& inspectionFolder,
                                          std::string& table) {
  CEntityDatabase* database = GetDatabase();
  table.clear();
  AppendLine(table, "BEGIN " + GetFileNameWithExtension(fileName).ToUtf8());

  const CString headerPath = AppendPathComponent(inspectionFolder, CInspectionCNCFilePlan::kHeaderFileName);
  {
    std::string bytes;
    if (const CBoundedRead read = ReadBoundedFile(headerPath, kLargestHeader, u"header file", bytes); !read) {
      CLogFilePtr(LogSeverity::Error, database)
          .AppendString(read.status == BoundedReadStatus::Missing
                            ? FormatResourceString(MessageId::FileNotFound, headerPath)
                            : read.reason);
      return false;
    }
    // Copied as text: whatever line ends the header has become the table's.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // Only a CR directly before an LF is dropped, since the LF then brings both back: a header
      // with CR LF and one with plain LF give the same text, while a lone CR is kept.
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
      if (bytes[i] == '\n')
        table += "\r\n";
      else
        table += bytes[i];
    }
  }
  AppendLine(table, "0       DIR    2");

  const CEntityKey vectorsPlan = Plan().GetInputKey(ParameterId::InspectionVectorData);
  if (!vectorsPlan.IsNull()) {
    const double approach = EvaInspectionVectorsPlan(database, vectorsPlan, 1).GetApproachDistance();
    CEntityKey output;
    {
      const CEntityHolderR<CPlanBase> plan(database, vectorsPlan, true);
      output = plan->GetOutputKey(ParameterId::InspectionVectors);
    }
    if (!output.IsNull()) {
      const CTypedDtbObjectPtrR<CInspectionVectorCollection> vectors(database, output, true);
      const int decimals = GetLengthUnitIndex() == LengthUnit::Inches ? 4 : 3;
      const CString separator = GetDecimalSeparator();
      const auto coordinate = [&](float millimetres) {
        return FormatFloatDistance(millimetres, decimals, false, separator.str(), true, false).ToUtf8();
      };
      table.reserve(table.size() + static_cast<std::size_t>(vectors->members.GetCount()) * 170);
      int row = 0;
      for (int i = 0; i < vectors->members.GetCount(); ++i) {
        const CTypedDtbObjectPtrR<CInspectionVector> vector(database, vectors->members[i], true);
        // Rows are numbered without gaps, but a name keeps its vector's place in the collection:
        // if the second of three vectors is excluded, the third gets row 2 and point name 3, the
        // name the dialog's list also shows.
        if (!vector->IsProbeAccessible() || vector->excluded) continue;
        const CVector3f s = vector->GetPointAtDistance(approach);
        const CVector3f& e = vector->surfacePoint;
        AppendPadded(table, std::to_string(++row), 7);
        table += ' ';
        AppendPadded(table, FormatResourceString(MessageId::PointName, i + 1).ToUtf8(), 6);
        for (const float c : {s.x, s.y, s.z, e.x, e.y}) {
          table += ' ';
          AppendPadded(table, coordinate(c), 10);
        }
        table += ' ';
        AppendPadded(table, coordinate(e.z), 10);
        // The label starts after 157 characters: 7 + 1 + 6 for row and name, six coordinates of 1
        // + 10 each, and these 77 blanks. The 170 reserved per vector thus leave 13 for the label
        // and the line end.
        table.append(77, ' ');
        table += vector->taskLabel.ToUtf8();
        table += "\r\n";
      }
    }
  }
  AppendLine(table, "[END]");
  return true;
}

bool EvaInspectionCNCFilePlan::Execute(CPlanProgress* progress) {
  CString fileName;
  GetParameter(ParameterId::InspectionCNCFileName, fileName);
  // A probe file that is there but is no definitions file is refused: the table would be for a probe nobody
  // defined.
  const CInspectionProbeDefinitions& probes = KernelSettings::Get().GetInspectionProbeDefinitions();
  if (!probes.IsMissing() && !probes.CheckLoaded(GetDatabase())) return false;
  std::string table;
  // The target is not touched until the whole table exists, so a missing header leaves an earlier
  // file as it was.
  if (!BuildTable(fileName, KernelSettings::Get().GetInspectionFolder(), table)) return false;
  try {
    CSafeFileReplacement replacement(fileName);
    if (replacement.TemporaryPath().IsEmpty()) throw CFileException(ENOENT, fileName);
    std::FILE* out = std::fopen(ToNativePath(replacement.TemporaryPath()).c_str(), "wb");
    if (!out) throw CFileException(errno, fileName);
    const bool written = std::fwrite(table.data(), 1, table.size(), out) == table.size();
    // Closes even after a short write, to release the handle, and the result counts as well
    // because buffered bytes may fail only here. Commit must come after the close, when the
    // temporary file is complete.
    const int closed = std::fclose(out);
    if (!written || closed != 0) throw CFileException(EIO, fileName);
    replacement.Commit();
  } catch (const CFileException& e) {
    CString text;
    e.GetMessageText(text);
    CLogFilePtr(LogSeverity::Error, GetDatabase()).AppendString(text);
    return false;
  }
  if (progress) progress->SetProgress(1.0f);
  return true;
}

void RegisterInspectionCNCFilePlan() {
  RegisterEntityClass(CInspectionCNCFilePlan::kTypeNumber,
                      [](std::int32_t) -> CEntityBase* { return new CInspectionCNCFilePlan(); });
  RegisterPlanEvaluatorClass<EvaInspectionCNCFilePlan>(CInspectionCNCFilePlan::kTypeNumber);
}
