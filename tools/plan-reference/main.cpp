// plan-reference [OUTPUT]: writes the macro user's reference of every plan type (docs/plans.md) from the
// kernel's own tables: the type number, name and role, the inputs and outputs of a plan made as CreatePlan
// makes it, and every parameter with its type, unit, default, allowed values and when it applies. Without
// OUTPUT it writes to standard output.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "Entry/KernelEntry.h"
#include "PlanFramework/ParameterRanges.h"
#include "PlanFramework/PlanBase.h"
#include "PlanFramework/PlanEditor.h"
#include "Runtime/Messages.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "platform/RunFolder.h"
#include "platform/SaveFile.h"
#include "platform/TempFolder.h"
#include "PlanNotes.h"

#include <stdlib.h>
#include <unistd.h>

namespace {

std::string Text(const CString& text) { return text.ToUtf8(); }

// A table cell: the text as code, with the bars that would end the cell escaped.
std::string Code(const std::string& text) {
  if (text.empty()) return "";
  std::string cell;
  for (const char c : text) {
    if (c == '|') cell += "\\|";
    else if (c == '\n' || c == '\r') cell += ' ';
    else cell += c;
  }
  return "`" + cell + "`";
}

std::string RoleText(std::int32_t type) {
  switch (GetEntityTypeRole(type)) {
    case EntityRole::BoundaryPlan: return "boundary plan";
    case EntityRole::PassesPlan: return "passes plan";
    case EntityRole::LinkingPlan: return "linking plan";
    case EntityRole::PassEditingPlan: return "pass editing plan";
    default: return "other plan";
  }
}

std::string ReturnText(std::int32_t type) {
  switch (ResultRoleOfPlanType(type)) {
    case ResultRole::Boundaries: return "`main` may return it: the kernel streams its boundaries.";
    case ResultRole::LinkedToolpath: return "`main` may return it: the kernel streams its linked toolpath.";
    default: return "`main` cannot return it: a boundary or linking plan takes it as an input.";
  }
}

std::string UnitText(std::int32_t kind) {
  switch (kind) {
    case QuantityKind::Length: return "mm";
    case QuantityKind::Angle: return "degrees";
    case QuantityKind::FileName: return "file name";
    default: return "";
  }
}

// "true" is what a declaration without a condition holds.
std::string Condition(const CString& expression) {
  const std::string text = Text(expression);
  return text == "true" || text.empty() ? "" : Code(text);
}

// The declared check and, for a parameter that picks a style by number, the numbers that have one.
std::string Allowed(const CPlanParameter& parameter) {
  std::string text = Condition(parameter.validationExpression);
  if (const CParameterRange* range = FindParameterRange(parameter.id))
    text += (text.empty() ? "" : "; ") + Text(range->Text());
  return text;
}

std::string LinkText(const CPlanLink& link) {
  return Code(Text(LoadResourceString(link.id))) + " (" + std::to_string(ToInt(link.id)) + ")";
}

// The inputs, outputs and parameters of one plan type, as a plan made by CreatePlan has them.
void WritePlan(std::ostream& out, CEntityDatabase& db, std::int32_t type) {
  const CEntityKey defaults = db.GetSingletonEntity(type);
  CEntityKey made;
  try {
    CPlanEditor editor(&db, defaults);
    made = editor.CreatePlan(true);
  } catch (const std::exception&) {
    made = CEntityKey();  // a plan that needs its inputs to be made: its defaults plan shows the same tables
  }
  const CEntityKey shown = made.IsNull() ? defaults : made;
  CEntityHolderR<CPlanBase> plan(&db, shown, true);
  out << "## " << type << " " << Text(GetEntityTypeName(type)) << "\n\n";
  out << "Role: " << RoleText(type) << ". " << ReturnText(type) << "\n\n";
  std::vector<std::string> inputs, references, outputs;
  for (const CPlanLink& link : plan->Inputs())
    (link.linkKind == PlanLinkKind::Dependency ? inputs : references).push_back(LinkText(link));
  for (const CPlanLink& link : plan->Outputs()) {
    std::string text = LinkText(link);
    if (!link.key.IsNull()) text += ", " + Text(GetEntityTypeName(db.GetEntityTypeNumber(link.key)));
    outputs.push_back(text);
  }
  const auto list = [&out](const char* heading, const std::vector<std::string>& items) {
    if (items.empty()) return;
    out << heading;
    for (std::size_t i = 0; i < items.size(); ++i) out << (i ? "; " : " ") << items[i];
    out << ".\n\n";
  };
  list("Inputs (plans it waits for):", inputs);
  list("Inputs (entities it refers to):", references);
  list("Outputs:", outputs);
  out << "| Parameter | Id | Type | Unit | Default | Allowed | Applies when |\n";
  out << "|---|---|---|---|---|---|---|\n";
  for (const auto& [id, parameter] : plan->Parameters()) {
    // The input variables are parameters too; the inputs list above names them.
    bool isLink = false;
    for (const CPlanLink& link : plan->Inputs()) isLink = isLink || link.id == id;
    if (isLink) continue;
    const CMacroType type = parameter.type.WithoutFlags(CMacroType::Const | CMacroType::Reference | CMacroType::Sorted);
    out << "| " << Text(parameter.Name()) << " | " << id << " | " << Text(type.GetSourceText()) << " | "
        << UnitText(type.GetBase() == CMacroType::Real ? parameter.quantityKind : QuantityKind::None) << " | "
        << Code(Text(parameter.defaultExpression)) << " | " << Allowed(parameter) << " | "
        << Condition(parameter.enabledExpression) << " |\n";
  }
  out << "\n" << PlanNotes(type);
}

void WriteReference(std::ostream& out, const std::string& pages) {
  CEntityDatabaseOptions options;
  options.pageFileFolder = pages;
  options.timing.archiverPeriod = std::chrono::hours(1);
  options.timing.pagerTick = std::chrono::hours(1);
  RegisterKernelClasses();
  CEntityDatabase db(options);
  SetThreadDatabase(&db);
  out << "# Plan reference\n\n"
         "Generated by `build/tools/plan-reference docs/plans.md` from the kernel's plan and parameter tables; "
         "do not edit (a test fails when it is out of date). docs/macros.md shows how a macro uses them.\n\n"
         "`CreatePlan(type, inputNames, inputPlans, parameterNames, parameterTexts, false)` makes a plan: each "
         "input is named as below, each parameter text is an expression of the macro language (\"2.5\", \"true\", "
         "\"\\\"text\\\"\") or a formula of other parameters, and a parameter left out keeps its default. A name "
         "the plan does not have is ignored with a warning; a plain value its parameter does not allow is "
         "refused. Lengths are millimetres, angles degrees. \"Allowed\" is the check made before the plan runs "
         "(and, for plain values, by CreatePlan); \"Applies when\" says when the plan reads the parameter.\n\n";
  std::vector<std::int32_t> types;
  // A plan type whose class is not built has no defaults plan, and no page.
  for (const CEntityTypeRow& row : EntityTypeRows()) {
    if (!IsPlanTypeRole(row.typeNumber)) continue;
    const CEntityKey defaults = db.GetSingletonEntity(row.typeNumber);
    if (!defaults.IsNull() && db.GetEntityTypeNumber(defaults) == row.typeNumber) types.push_back(row.typeNumber);
  }
  out << "| Type | Name | Role |\n|---|---|---|\n";
  for (const std::int32_t type : types)
    out << "| " << type << " | " << Text(GetEntityTypeName(type)) << " | " << RoleText(type) << " |\n";
  out << "\n";
  for (const std::int32_t type : types) WritePlan(out, db, type);
  SetThreadDatabase(nullptr);
}

// Written beside the output and put in its place only when complete, as the kernel's writers do: a full disk or
// a kill leaves the old reference as it was; a FIFO or a device is written into. A failure names the file and
// the reason.
int WriteOutput(const std::string& shown, const std::string& text) {
  platform::SaveFile file;
  const std::size_t slash = shown.rfind('/');
  bool written = file.Open(shown, (slash == std::string::npos ? shown : shown.substr(slash + 1)) + ".");
  for (std::size_t done = 0; written && done < text.size();) {
    const ssize_t n = ::write(file.Descriptor(), text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) written = false;
    else done += static_cast<std::size_t>(n);
  }
  if (written && file.Commit(0666)) return 0;
  std::fprintf(stderr, "plan-reference: %s was not written: %s\n", shown.c_str(), std::strerror(errno ? errno : EIO));
  return 1;
}

}  // namespace

constexpr const char* kUsage =
    "usage: plan-reference [OUTPUT]\n"
    "Writes the macro user's reference of every plan type (docs/plans.md) into OUTPUT, or to standard output.\n";

int main(int argc, char** argv) {
  // An option is never taken for the name of the file to write.
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fprintf(stderr, "plan-reference: unknown option or second output: %s\n%s", argv[argc - 1], kUsage);
    return 2;
  }
  // Past a file-size limit a write fails and is reported, rather than the signal ending the program unheard.
  std::signal(SIGXFSZ, SIG_IGN);
  // A reader of the output that goes away ends the write with its reason, not the program with a signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::ostringstream text;
  {
    // The kernel's pages go to a folder of this run's own, which the next run removes should this one be killed.
    const platform::RunFolder pages("plan-reference-");
    if (pages.Path().empty()) {
      std::fprintf(stderr, "plan-reference: no folder could be made in %s: %s\n", platform::TempFolder().c_str(),
                   std::strerror(errno));
      return 1;
    }
    WriteReference(text, pages.Path());
  }
  if (argc < 2) {
    std::cout << text.str();
    return 0;
  }
  return WriteOutput(argv[1], text.str());
}
