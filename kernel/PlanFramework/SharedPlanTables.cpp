#include "PlanFramework/SharedPlanTables.h"

#include <map>
#include <mutex>
#include <tuple>
#include <typeindex>
#include <typeinfo>

#include "Database/EntityFactory.h"
#include "Macro/SystemNativeRegistry.h"
#include "Runtime/KernelSettings.h"

namespace {

// Past this many tables (types times link arrangements) a plan is compiled whole rather than kept.
constexpr std::size_t kMostTables = 1024;

struct TableKey {
  std::int32_t type;
  std::type_index planClass;
  bool runTime;
  std::vector<std::int32_t> links;
  bool operator<(const TableKey& other) const {
    return std::tie(type, planClass, runTime, links) < std::tie(other.type, other.planClass, other.runTime, other.links);
  }
};

struct TableEntry {
  // None: the type's table does not compile without a word.
  std::shared_ptr<const CSharedPlanTable> table;
  // What the compile read besides the texts: a table made under others is made again.
  int tokenBufferSize;
  int nativeRegistrations;
};

struct Tables {
  std::mutex mutex;
  std::map<TableKey, TableEntry> entries;
};

Tables& AllTables() {
  static Tables tables;
  return tables;
}

std::vector<std::int32_t> LinkIds(const CPlanBase& plan) {
  std::vector<std::int32_t> ids;
  ids.push_back(static_cast<std::int32_t>(plan.Inputs().size()));
  for (const CPlanLink& link : plan.Inputs()) ids.push_back(ToInt(link.id));
  for (const CPlanLink& link : plan.Outputs()) ids.push_back(ToInt(link.id));
  return ids;
}

// A fresh plan of the type with `plan`'s links, compiled as an evaluator compiles a plan whole, in silence.
std::shared_ptr<const CSharedPlanTable> CompileTypeTable(const CPlanBase& plan, bool runTime) {
  std::unique_ptr<CEntityBase> entity(CreateEntityObject(plan.GetTypeNumber()));
  auto* fresh = dynamic_cast<CPlanBase*>(entity.get());
  if (!fresh || typeid(*fresh) != typeid(plan)) return nullptr;
  // The links a plan gains after it is made (its outputs, an input added by a macro) come with parameters.
  for (const CPlanLink& link : plan.Inputs())
    if (!fresh->HasInput(link.id)) fresh->AddInput(link.id, link.linkKind);
  for (const CPlanLink& link : plan.Outputs())
    if (!fresh->HasOutput(link.id)) fresh->AddExistingOutput(link.id, CEntityKey());
  auto environment = std::make_shared<CMacroEnvironment>(nullptr);
  environment->SetQuiet(true);
  const bool compiled = environment->CompileText(ValidationFailureFunctionText(runTime)) &&
                        fresh->DeclareEntityVariables(*environment, plan.Inputs()) &&
                        fresh->DeclareEntityVariables(*environment, plan.Outputs()) &&
                        fresh->CompileParameterFunctions(*environment);
  if (!compiled || environment->DiagnosticCount() != 0) return nullptr;
  environment->SetQuiet(false);
  auto table = std::make_shared<CSharedPlanTable>();
  table->environment = std::move(environment);
  table->parameters = fresh->Parameters();
  return table;
}

bool SameLayout(const CPlanBase::ParameterTable& own, const CPlanBase::ParameterTable& shared) {
  if (own.size() != shared.size()) return false;
  for (auto a = own.begin(), b = shared.begin(); a != own.end(); ++a, ++b)
    if (a->first != b->first || !(a->second.type == b->second.type)) return false;
  return true;
}

bool CallsLateFunction(const CString& text) {
  return text.str().find(u"_Validate") != std::u16string::npos || text.str().find(u"_Enabled") != std::u16string::npos;
}

// Whether every text of the plan's own compiles in a layer as it would in a whole compile.
bool OwnTextsFitALayer(const CPlanBase::ParameterTable& own, const CPlanBase::ParameterTable& shared) {
  for (auto a = own.begin(), b = shared.begin(); a != own.end(); ++a, ++b) {
    const CPlanParameter& mine = a->second;
    const CPlanParameter& type = b->second;
    for (const auto& [text, typeText] : {std::pair{&mine.defaultExpression, &type.defaultExpression},
                                         std::pair{&mine.validationExpression, &type.validationExpression},
                                         std::pair{&mine.enabledExpression, &type.enabledExpression}})
      if (!(*text == *typeText) && CallsLateFunction(*text)) return false;
  }
  return true;
}

}  // namespace

CString ValidationFailureFunctionText(bool runTime) {
  return runTime ? u"void DDV_Fail(const string& strError) { int msgError = 3; LogFile(msgError, strError); }"
                 : u"void DDV_Fail(const string& strError) { int nStyle = 48; MessageBox(strError, nStyle); }";
}

std::shared_ptr<const CSharedPlanTable> SharedPlanTable(const CPlanBase& plan, bool runTime) {
  TableKey key{plan.GetTypeNumber(), std::type_index(typeid(plan)), runTime, LinkIds(plan)};
  const int tokenBufferSize = KernelSettings::Get().GetTokenBufferSize();
  const int nativeRegistrations = SystemNativeRegistrations();
  Tables& tables = AllTables();
  // The kept entry, if it was made under the settings and routines of now.
  const auto lookUp = [&]() -> TableEntry* {
    const auto found = tables.entries.find(key);
    if (found == tables.entries.end() || found->second.tokenBufferSize != tokenBufferSize ||
        found->second.nativeRegistrations != nativeRegistrations)
      return nullptr;
    return &found->second;
  };
  std::shared_ptr<const CSharedPlanTable> table;
  bool known = false;
  {
    const std::lock_guard lock(tables.mutex);
    if (const TableEntry* entry = lookUp()) {
      table = entry->table;
      known = true;
    }
  }
  if (!known) {
    // Made outside the lock: two threads may both make one, and the first one kept serves every later plan.
    table = CompileTypeTable(plan, runTime);
    const std::lock_guard lock(tables.mutex);
    if (const TableEntry* entry = lookUp())
      table = entry->table;
    else if (tables.entries.size() < kMostTables || tables.entries.count(key) != 0)
      tables.entries.insert_or_assign(std::move(key), TableEntry{table, tokenBufferSize, nativeRegistrations});
  }
  if (!table || !SameLayout(plan.Parameters(), table->parameters) ||
      !OwnTextsFitALayer(plan.Parameters(), table->parameters))
    return nullptr;
  return table;
}
