#include "Plans/Tools/ToolLibraryParameters.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Macro/MacroLog.h"
#include "PlanFramework/PlanEditor.h"
#include "Plans/Tools/ToolLibraryConnection.h"
#include "Plans/Tools/ToolLibraryRecord.h"
#include "Plans/Tools/ToolTipShapeCheck.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

constexpr std::int32_t kNone = -1;
// The longest text a field may give a parameter: a holder definition of thousands of pairs. Every text becomes
// an expression that is compiled, so a longer one would cost seconds and its echo megabytes.
constexpr std::size_t kMaxFieldText = 1 << 16;

// Reads one literal of a single value of `base` from `text` at `at`; advances past it.
class LiteralReader {
public:
  explicit LiteralReader(std::u16string_view text) : text_(text) {}

  bool Whole(const CMacroType& type) {
    SkipBlanks();
    const bool read = type.IsSinglet() ? Single(type.GetBase()) : List(type);
    SkipBlanks();
    return read && at_ == text_.size();
  }

private:
  bool List(const CMacroType& type) {
    const std::u16string letter = type.GetListLetter().str();
    if (letter.empty() || !Take(u'[')) return false;
    SkipBlanks();
    if (text_.compare(at_, letter.size(), letter) != 0) return false;
    at_ += letter.size();
    SkipBlanks();
    if (!Take(u':')) return false;
    SkipBlanks();
    if (Take(u']')) return true;
    for (;;) {
      SkipBlanks();
      if (!Single(type.GetBase())) return false;
      SkipBlanks();
      if (Take(u']')) return true;
      if (!Take(u',')) return false;
    }
  }

  bool Single(int base) {
    switch (base) {
      case CMacroType::Bool: return Word(u"true") || Word(u"false");
      case CMacroType::Int: return Number(false);
      case CMacroType::Real: return Number(true);
      case CMacroType::String: return QuotedText();
      default: return false;
    }
  }

  bool Word(std::u16string_view word) {
    if (text_.compare(at_, word.size(), word) != 0) return false;
    const std::size_t end = at_ + word.size();
    if (end < text_.size() && IsWordCharacter(text_[end])) return false;
    at_ = end;
    return true;
  }

  bool Number(bool real) {
    const std::size_t start = at_;
    if (at_ < text_.size() && (text_[at_] == u'-' || text_[at_] == u'+')) ++at_;
    const std::size_t integerDigits = Digits();
    std::size_t fractionDigits = 0;
    if (real && Take(u'.')) fractionDigits = Digits();
    if (integerDigits + fractionDigits == 0) {
      at_ = start;
      return false;
    }
    if (real && at_ < text_.size() && (text_[at_] == u'e' || text_[at_] == u'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == u'-' || text_[at_] == u'+')) ++at_;
      if (Digits() == 0) return false;
    }
    return at_ == text_.size() || !IsWordCharacter(text_[at_]);
  }

  bool QuotedText() {
    if (!Take(u'"')) return false;
    while (at_ < text_.size() && text_[at_] != u'"') {
      if (text_[at_] == u'\\') return false;
      ++at_;
    }
    return Take(u'"');
  }

  std::size_t Digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= u'0' && text_[at_] <= u'9') ++at_;
    return at_ - start;
  }

  bool Take(char16_t c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == u' ' || text_[at_] == u'\t')) ++at_;
  }

  static bool IsWordCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.';
  }

  std::u16string_view text_;
  std::size_t at_ = 0;
};

const CPlanParameter* DeclaredByName(const EvaPlan& evaluator, const CString& name) {
  for (const auto& [id, parameter] : evaluator.Plan().Parameters())
    if (parameter.Name() == name) return &parameter;
  return nullptr;
}

[[noreturn]] void Refuse(const CString& text) { throw CToolLibraryError(text.ToUtf8()); }

// The columns of a table that name a parameter of the plan: the only ones read, so that a long text nothing
// uses (a description, notes) is never loaded.
std::vector<std::string> PlanColumns(const EvaPlan& evaluator, const std::vector<std::string>& columns) {
  std::vector<std::string> used;
  for (const std::string& column : columns)
    if (DeclaredByName(evaluator, CString::FromUtf8(column))) used.push_back(column);
  return used;
}

bool HoldsDescription(const std::vector<std::string>& columns) {
  for (const std::string& column : columns)
    if (column == "Description") return true;
  return false;
}

// What the catalogue holds for one id: whether a row has it, and whether more than one has.
struct RowsFound {
  bool found = false;
  bool repeated = false;
};

// Appends the plan's columns of the row of `id` to `record`; its Description, when the table has one, must be a
// text of a catalogue value's length (it is shown with the plan's tool).
RowsFound ReadPlanRow(CToolLibraryConnection& connection, const EvaPlan& evaluator, const char* table,
                      const char* idColumn, std::int32_t id, CToolLibraryRecord& record) {
  const std::vector<std::string> columns = connection.ColumnNames(table);
  CToolLibraryRecordset rows = connection.QueryRowColumns(table, idColumn, id, PlanColumns(evaluator, columns));
  RowsFound rowsFound;
  rowsFound.found = ReadToolLibraryRecord(rows, record);
  if (!rowsFound.found) return rowsFound;
  rowsFound.repeated = rows.Next();
  if (HoldsDescription(columns)) connection.CheckDescription(table, idColumn, id);
  return rowsFound;
}

// A field's value as the refusal shows it: texts quoted and cut to a readable length.
CString Shown(const CToolLibraryRecord& record, std::size_t i) {
  if (!record.textFields[i]) return record.values[i];
  constexpr std::size_t kShownLength = 40;
  const std::u16string& text = record.values[i].str();
  return u"\"" + CString(text.substr(0, kShownLength)) + (text.size() > kShownLength ? u"...\"" : u"\"");
}

// The fields that reach the plan: the first of each name. A field naming a parameter that it cannot set (a
// NULL, an infinity or a text that is no literal of it) refuses the whole row, so that no plan runs with the
// macro's tool while the user chose the library's; only a list or text parameter may be left empty.
CToolLibraryRecord FieldsToApply(CPlanEditor& editor, const CToolLibraryRecord& record, const CString& catalogue) {
  const EvaPlan& evaluator = editor.Evaluator();
  CToolLibraryRecord kept;
  std::set<std::u16string> seen;
  for (std::size_t i = 0; i < record.names.size(); ++i) {
    const CPlanParameter* parameter = DeclaredByName(evaluator, record.names[i]);
    if (!parameter) continue;
    // An empty list or text field leaves the name to the holder's row.
    const bool mayBeEmpty = parameter->type.IsList() || parameter->type.GetBase() == CMacroType::String;
    if (record.unusable[i] && mayBeEmpty) continue;
    if (!seen.insert(record.names[i].str()).second) continue;
    if (record.unusable[i])
      Refuse(FormatResourceString(MessageId::FieldUnusable, catalogue, Shown(record, i), record.names[i]));
    if (record.textFields[i] && !IsToolLibraryLiteral(parameter->type, record.values[i]))
      Refuse(FormatResourceString(MessageId::FieldUnusable, catalogue, Shown(record, i), record.names[i]));
    if (record.textFields[i] && record.values[i].str().size() > kMaxFieldText)
      Refuse(FormatResourceString(MessageId::FieldTooLong, catalogue, static_cast<int>(record.values[i].str().size()),
                                  record.names[i], Shown(record, i), static_cast<int>(kMaxFieldText)));
    kept.names.push_back(record.names[i]);
    kept.values.push_back(record.values[i]);
    kept.textFields.push_back(record.textFields[i]);
    kept.unusable.push_back(false);
  }
  return kept;
}

}  // namespace

bool IsToolLibraryLiteral(const CMacroType& type, const CString& text) { return LiteralReader(text.str()).Whole(type); }

bool LoadToolLibraryParameters(CPlanEditor& editor, const KernelSettings* settings) {
  editor.SetToolLibraryParameters({});
  EvaPlan& evaluator = editor.Evaluator();
  if (!evaluator.HasParameter(ParameterId::ToolLibraryCatalogue)) return true;
  const CString catalogue = evaluator.GetStringParameter(ParameterId::ToolLibraryCatalogue);
  std::int32_t tipId = kNone, holderId = kNone;
  if (!evaluator.GetParameter(ParameterId::ToolLibraryToolTipID, tipId)) tipId = kNone;
  if (!evaluator.GetParameter(ParameterId::ToolLibraryToolHolderID, holderId)) holderId = kNone;
  if (tipId == kNone && holderId == kNone) return true;
  if (catalogue.IsEmpty()) {
    // A record chosen from no catalogue would leave the plan with its own cutter while the user chose another.
    // Ids the plan takes over from its input (a linking plan's from its passes) are no choice of the user's.
    const auto chosen = [&](ParameterId id, std::int32_t value) {
      return value != kNone && editor.ParameterText(id) != evaluator.FindParameter(id).defaultExpression;
    };
    if (chosen(ParameterId::ToolLibraryToolTipID, tipId) || chosen(ParameterId::ToolLibraryToolHolderID, holderId))
      Refuse(FormatResourceString(MessageId::NoCatalogueForRecord, static_cast<int>(tipId), static_cast<int>(holderId)));
    return true;
  }

  CToolLibraryConnection connection(settings);
  if (!connection.Open(catalogue)) {
    if (connection.OpenFailure().IsEmpty()) Refuse(FormatResourceString(MessageId::CatalogueNotSetUp, catalogue));
    Refuse(FormatResourceString(MessageId::CatalogueUnusable, catalogue, connection.OpenFailure()));
  }
  // Both rows are read before anything is set, so a refusal leaves the plan as it was.
  CToolLibraryRecord record;
  RowsFound tip{true, false}, holder{true, false};
  int tipToolFields = 0;
  std::size_t tipFields = 0;
  try {
    if (tipId != kNone) tip = ReadPlanRow(connection, evaluator, "ToolTip", "ToolTipID", tipId, record);
    tipFields = record.names.size();
    for (const CString& name : record.names) tipToolFields += DeclaredByName(evaluator, name) != nullptr ? 1 : 0;
    if (holderId != kNone) holder = ReadPlanRow(connection, evaluator, "ToolHolder", "ToolHolderID", holderId, record);
  } catch (const CToolLibraryError& error) {
    Refuse(FormatResourceString(MessageId::CatalogueNotRead62444, catalogue, error.Description()));
  }
  if (!tip.found) Refuse(FormatResourceString(MessageId::NoSuchTip, catalogue, static_cast<int>(tipId)));
  if (!holder.found) Refuse(FormatResourceString(MessageId::NoSuchHolder, catalogue, static_cast<int>(holderId)));
  // Two rows with one id: which tool the user chose is not known.
  if (tip.repeated) Refuse(FormatResourceString(MessageId::RepeatedTip, catalogue, static_cast<int>(tipId)));
  if (holder.repeated) Refuse(FormatResourceString(MessageId::RepeatedHolder, catalogue, static_cast<int>(holderId)));
  CheckToolTipShape(record, tipFields, catalogue, tipId);
  const CToolLibraryRecord fields = FieldsToApply(editor, record, catalogue);
  // A tip whose row names no tool parameter would leave the plan its own cutter just the same.
  if (tipId != kNone && tipToolFields == 0)
    Refuse(FormatResourceString(MessageId::TipGivesNoTool, catalogue, static_cast<int>(tipId)));
  editor.SetToolLibraryParameters(editor.SetParametersByName(fields.names, fields.values));
  return true;
}

bool ApplyToolLibraryEntry(CPlanEditor& editor, const KernelSettings* settings) {
  try {
    return LoadToolLibraryParameters(editor, settings);
  } catch (const CToolLibraryError& error) {
    MacroLogLine(MacroLogSeverity::Error, error.Description());
    return false;
  }
}
