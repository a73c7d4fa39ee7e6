/*
 * Keeps a plan as data: parameters whose values are macro text, found by id, and ordered links to
 * the entities the plan reads and fills. Each input or output is a link plus an entity parameter
 * of the same id, and the two are kept in step. The constructor and the Add methods declare them,
 * an EvaPlan computes the values, and the results go into the output collections. The archive part
 * stores the parameters that differ from a freshly constructed plan and lays them over such a plan
 * on reading, so what the constructors declare decides what a record can restore.
 */
#include "PlanFramework/PlanBase.h"

#include <algorithm>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Macro/MacroSingleExpression.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanTypeTable.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

// A sorted list stays sorted and any other list keeps its order of arrival, so callers can pass
// either kind.
void AddKeyByListRule(EntityList& keys, CEntityKey key) {
  if (keys.IsSorted())
    keys.InsertSorted(key);
  else
    keys.Append(key);
}

// Gives the first link with the id, or null. The pointer goes into the vector, so it must not be
// held across an addition or a removal.
const CPlanLink* FindLink(const std::vector<CPlanLink>& links, ParameterId id) {
  const auto found = std::find_if(links.begin(), links.end(), [id](const CPlanLink& link) { return link.id == id; });
  return found == links.end() ? nullptr : &*found;
}

}  // namespace

// Every plan gets these four parameters before a derived constructor runs. As a second declaration
// of an id is ignored, a plan type changes one of them through SetDefaultExpression, not by adding
// it again. Caption calls Strategy(), so it follows a changed strategy without being set itself.
CPlanBase::CPlanBase(std::int32_t planType) : CEntityBase(planType) {
  AddIntParameter(ParameterId::PlanInstance, 0);
  AddParameter(ParameterId::Strategy, CMacroType(CMacroType::String, CMacroType::Singlet), QuantityKind::None,
               PlanTypeStrategyExpression(planType), u"true", u"true", 0);
  AddParameter(ParameterId::DefaultEntityLabel, CMacroType(CMacroType::String, CMacroType::Singlet), QuantityKind::None,
               PlanTypeLabelExpression(planType), u"true", u"true", 1);
  AddParameter(ParameterId::Caption, CMacroType(CMacroType::String, CMacroType::Singlet), QuantityKind::None,
               u"Strategy()", u"true", u"true", 0);
}

// ---- declarations

bool CPlanBase::AddParameter(ParameterId id, const CMacroType& type, std::int32_t quantityKind,
                             const CString& defaultExpression, const CString& validationFormat,
                             const CString& enabledExpression, std::int32_t option) {
  // The first declaration of an id stands, and a repeated one still returns true: the result does
  // not tell whether anything was added.
  if (parameters_.count(id)) return true;
  CPlanParameter parameter;
  parameter.id = id;
  parameter.type = type;
  parameter.defaultExpression = defaultExpression;
  // The parameter's own call is put into the validation format once, here, so the stored text is
  // complete and later changes of the default expression leave it alone.
  parameter.validationExpression = SubstituteValidationFormat(validationFormat, FormatParameterCall(id));
  parameter.enabledExpression = enabledExpression;
  parameter.option = option;
  parameter.quantityKind = quantityKind;
  parameters_.emplace(id, std::move(parameter));
  return true;
}

bool CPlanBase::AddStringParameter(ParameterId id, const CString& text, const CString& validationFormat,
                                   const CString& enabledExpression, std::int32_t option) {
  // Quoted with escapes, so that a backslash or a quote in the text stays part of the string literal.
  return AddParameter(id, CMacroType(CMacroType::String, CMacroType::Singlet), QuantityKind::None, QuoteMacroString(text),
                      validationFormat, enabledExpression, option);
}

// Plain values are kept as macro text like any formula: true becomes the text "true", the integer
// 0 the text "0". Evaluation and storage therefore need only one form.
bool CPlanBase::AddBoolParameter(ParameterId id, bool value, const CString& validationFormat,
                                 const CString& enabledExpression, std::int32_t option) {
  return AddParameter(id, CMacroType(CMacroType::Bool, CMacroType::Singlet), QuantityKind::None, value ? u"true" : u"false",
                      validationFormat, enabledExpression, option);
}

bool CPlanBase::AddIntParameter(ParameterId id, std::int32_t value, const CString& validationFormat,
                                const CString& enabledExpression, std::int32_t option) {
  return AddParameter(id, CMacroType(CMacroType::Int, CMacroType::Singlet), QuantityKind::None, IntToString(value),
                      validationFormat, enabledExpression, option);
}

bool CPlanBase::AddRealParameter(ParameterId id, std::int32_t quantityKind, double value,
                                 const CString& validationFormat, const CString& enabledExpression,
                                 std::int32_t option) {
  return AddParameter(id, CMacroType(CMacroType::Real, CMacroType::Singlet), quantityKind, FormatRealConstant(value),
                      validationFormat, enabledExpression, option);
}

bool CPlanBase::AddRealExpressionParameter(ParameterId id, std::int32_t quantityKind, const CString& expression,
                                           const CString& validationFormat, const CString& enabledExpression,
                                           std::int32_t option) {
  return AddParameter(id, CMacroType(CMacroType::Real, CMacroType::Singlet), quantityKind, expression, validationFormat,
                      enabledExpression, option);
}

// For the base types without a method of their own; the value is a singlet whatever the base. The
// expression is stored as given and is not parsed here.
bool CPlanBase::AddExpressionParameter(ParameterId id, int base, std::int32_t quantityKind, const CString& expression,
                                       const CString& validationFormat, const CString& enabledExpression,
                                       std::int32_t option) {
  return AddParameter(id, CMacroType(base, CMacroType::Singlet), quantityKind, expression, validationFormat,
                      enabledExpression, option);
}

// ---- inputs and outputs

bool CPlanBase::AddInput(ParameterId id, std::int32_t linkKind, CEntityKey key, bool flag) {
  // The default expression is the name of the entity variable, not the key itself, so the link can
  // point to another entity without the parameter's text changing.
  AddParameter(id, CMacroType(CMacroType::Entity, CMacroType::Singlet), QuantityKind::None, FormatEntityVariableName(id),
               u"true", u"true", 0);
  // A link is appended on each call, even when the parameter was already declared, and lookups by
  // id find only the first; an id is meant to be added once.
  inputs_.push_back({id, linkKind, key, flag});
  return true;
}

bool CPlanBase::AddOutput(ParameterId id, std::int32_t entityType, bool flag) {
  // The output entity is created in the plan's database, so the plan must already belong to one.
  // On failure nothing has been declared or linked yet, and the plan is as before.
  CEntityDatabase* database = GetDatabase();
  CEntityKey key;
  if (!database || !database->CreateEntity(entityType, key)) return false;
  {
    // The inner scope closes the attributes before the output is recorded. The name is not
    // essential: when the attributes cannot be opened, the output is still added, without it.
    CEntityAttributesHolderW attributes(database, key, true);
    if (attributes) attributes->SetName(LoadResourceString(OutputLabelId(id)));
  }
  AddParameter(id, CMacroType(CMacroType::Entity, CMacroType::Singlet), QuantityKind::None, FormatEntityVariableName(id),
               u"true", u"true", 0);
  // The order of the calls matters: the output added first is the primary one.
  outputs_.push_back({id, PlanLinkKind::Reference, key, flag});
  return true;
}

// Links an entity made elsewhere: none is created or named, no database is needed, and the key is
// taken unchecked.
bool CPlanBase::AddExistingOutput(ParameterId id, CEntityKey key, bool flag) {
  AddParameter(id, CMacroType(CMacroType::Entity, CMacroType::Singlet), QuantityKind::None, FormatEntityVariableName(id),
               u"true", u"true", 0);
  outputs_.push_back({id, PlanLinkKind::Reference, key, flag});
  return true;
}

bool CPlanBase::HasInput(ParameterId id) const { return FindLink(inputs_, id) != nullptr; }
bool CPlanBase::HasOutput(ParameterId id) const { return FindLink(outputs_, id) != nullptr; }

// A null key can mean an unknown id or an input that names no entity; HasInput tells the two
// apart.
CEntityKey CPlanBase::GetInputKey(ParameterId id) const {
  const CPlanLink* link = FindLink(inputs_, id);
  return link ? link->key : CEntityKey();
}

CEntityKey CPlanBase::GetOutputKey(ParameterId id) const {
  const CPlanLink* link = FindLink(outputs_, id);
  return link ? link->key : CEntityKey();
}

CEntityKey CPlanBase::GetInputKeyAt(std::size_t index) const { return index < inputs_.size() ? inputs_[index].key : CEntityKey(); }
CEntityKey CPlanBase::GetOutputKeyAt(std::size_t index) const {
  return index < outputs_.size() ? outputs_[index].key : CEntityKey();
}

// Only the link changes; the parameter keeps its expression, the name of the entity variable. An
// unknown id is refused, not added.
bool CPlanBase::SetInputKey(ParameterId id, CEntityKey key) {
  for (CPlanLink& link : inputs_)
    if (link.id == id) return link.key = key, true;
  return false;
}

bool CPlanBase::SetOutputKey(ParameterId id, CEntityKey key) {
  for (CPlanLink& link : outputs_)
    if (link.id == id) return link.key = key, true;
  return false;
}

// The link and its parameter go together, while the entity itself is not deleted here. An id that
// is no output returns early, so an ordinary parameter cannot be removed this way. Removing the
// first output makes the next one primary.
void CPlanBase::RemoveOutput(ParameterId id) {
  const auto found = std::find_if(outputs_.begin(), outputs_.end(), [id](const CPlanLink& link) { return link.id == id; });
  if (found == outputs_.end()) return;
  outputs_.erase(found);
  parameters_.erase(id);
}

// ---- parameters

bool CPlanBase::FindParameterByName(const CString& name, std::int32_t& id) const {
  // Names are not indexed, so this walks all parameters until one matches. When none does, the id
  // is set to 0 and not left as the caller had it.
  for (const auto& [parameterId, parameter] : parameters_) {
    if (parameter.Name() == name) {
      id = ToInt(parameterId);
      return true;
    }
  }
  id = 0;
  return false;
}

// Replaces the text alone, without parsing it; the type, validation and enabling of the
// declaration stay. An undeclared id is refused.
bool CPlanBase::SetDefaultExpression(ParameterId id, const CString& expression) {
  const auto found = parameters_.find(id);
  if (found == parameters_.end()) return false;
  found->second.defaultExpression = expression;
  return true;
}

// Adds or overwrites whole declarations, checks included; parameters that only this plan has are
// kept. The other plan's inputs and outputs are skipped because they stand for its own entities,
// and copying them would give parameters without links.
void CPlanBase::CopyParametersFrom(const CPlanBase& other) {
  for (const auto& [id, parameter] : other.parameters_) {
    if (other.HasInput(id) || other.HasOutput(id)) continue;
    parameters_[id] = parameter;
  }
}

// Brings the stored links in line with what the input expressions now give. An input that cannot
// be evaluated gets a null key, so the link does not go on naming an entity the expression no
// longer yields.
void CPlanBase::UpdateInputKeysFromEvaluator(EvaPlan& evaluator) {
  for (CPlanLink& link : inputs_) {
    CEntityKey key;
    if (!evaluator.GetParameter(link.id, key)) key = CEntityKey();
    link.key = key;
  }
}

// ---- virtual operations

void CPlanBase::ApplyDefaultLabel(EvaPlan& evaluator) {
  // A label that reads what the plan's inputs have not made yet (an External Toolpath plan's member of a
  // loader that has not run) cannot be had when the plan is made: the plan keeps no label rather than failing.
  CString label;
  try {
    label = evaluator.GetStringParameter(ParameterId::DefaultEntityLabel);
  } catch (const CMacroRuntimeException&) {
    label = CString();
  }
  // Opened only after the label has been evaluated. An empty label is written as well, replacing a
  // name the plan already had.
  CEntityAttributesHolderW attributes(*this, true);
  if (attributes) attributes->SetName(label);
}

// The type the database records for the plan's key, or the object's own type when it belongs to no
// database.
std::int32_t CPlanBase::GetStoredType() const {
  return GetDatabase() ? GetDatabase()->GetEntityTypeNumber(Key()) : GetTypeNumber();
}

// Only dependency links count as inputs here; reference links are left out. Keys are added to what
// the list already holds.
void CPlanBase::CollectInputs(EntityList& keys) const {
  for (const CPlanLink& link : inputs_)
    if (link.linkKind == PlanLinkKind::Dependency) AddKeyByListRule(keys, link.key);
}

bool CPlanBase::CreateOutputs(EvaPlan&) { return true; }

void CPlanBase::AddOwnKey(EntityList& keys) const { AddKeyByListRule(keys, Key()); }

namespace {

// A plan outside a database has no output entity to open: refused like a missing output.
CTypedDtbObjectPtrW<CEntityCollection> OpenOutputCollection(CEntityDatabase* database, CEntityKey key) {
  if (!database) TypedReferenceError::WriteNotObtained();
  return CTypedDtbObjectPtrW<CEntityCollection>(database, key, true);
}

}  // namespace

void CPlanBase::AddKeyToOutputCollection(ParameterId outputId, CEntityKey key) const {
  OpenOutputCollection(GetDatabase(), GetOutputKey(outputId))->Add(key);
}

// Opens the collection once for the whole list, where adding the keys one at a time would open it
// again for each.
void CPlanBase::AddListToOutputCollection(ParameterId outputId, const EntityList& list) const {
  OpenOutputCollection(GetDatabase(), GetOutputKey(outputId))->AddAll(list);
}

// With no output the key is null, which is refused like an output id the plan lacks.
void CPlanBase::AddKeyToPrimaryOutput(CEntityKey key) const {
  OpenOutputCollection(GetDatabase(), GetOutputKeyAt(0))->Add(key);
}

void CPlanBase::AddListToPrimaryOutput(const EntityList& list) const {
  OpenOutputCollection(GetDatabase(), GetOutputKeyAt(0))->AddAll(list);
}

// ---- archive

void CPlanBase::Write(EntityArchive& archive) const {
  // ReadRecord reads in exactly this order: version, base, parameters, inputs, outputs. A change
  // on one side needs the same change on the other and a new version number.
  archive.WriteInt(kClassVersion);
  WriteBase(archive);
  // Only what differs from a freshly constructed plan of the type is stored.
  std::unique_ptr<CEntityBase> fresh(CreateEntityObject(GetTypeNumber()));
  const auto* defaults = dynamic_cast<const CPlanBase*>(fresh.get());
  // Only the default expressions are compared: a PlanInstance changed from "0" to "3" is kept, a
  // Caption still reading Strategy() is not. Parameters the fresh plan lacks, such as those of
  // outputs added after construction, are kept as well.
  std::vector<const CPlanParameter*> kept;
  if (defaults) {
    for (const auto& [id, parameter] : parameters_) {
      const auto declared = defaults->parameters_.find(id);
      if (declared == defaults->parameters_.end() || declared->second.defaultExpression != parameter.defaultExpression)
        kept.push_back(&parameter);
    }
  }
  archive.WriteInt(static_cast<std::int32_t>(kept.size()));
  for (const CPlanParameter* parameter : kept) {
    archive.WriteInt(ToInt(parameter->id));
    parameter->Write(archive);
  }
  archive.WriteInt(static_cast<std::int32_t>(inputs_.size()));
  for (const CPlanLink& link : inputs_) link.Write(archive);
  archive.WriteInt(static_cast<std::int32_t>(outputs_.size()));
  for (const CPlanLink& link : outputs_) link.Write(archive);
}

void CPlanBase::Read(EntityArchive& archive) { ReadRecord(archive, nullptr); }

// Lays a record over the plan as constructed. When mergedIds is given, it receives the ids of the
// parameters actually taken from the record; those skipped below are not reported.
void CPlanBase::ReadRecord(EntityArchive& archive, std::set<std::int32_t>* mergedIds) {
  const std::int32_t version = archive.ReadInt();
  // A version 1 record ends after the base part, so parameters and links stay as constructed.
  if (version == 1) {
    ReadBase(archive);
    return;
  }
  if (version != 2 && version != 3) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  ReadBase(archive);
  // Counts are checked against what the record can still hold before anything is sized by them: a parameter
  // record takes at least 8 ints, a link 4.
  const auto readCount = [&archive]() {
    const std::int32_t count = archive.ReadInt();
    if (count < 0) ThrowArchiveException(MessageId::ArchiveNewerVersion);
    return count;
  };
  // Everything is first read into local lists. If reading throws part way, the plan's own
  // parameters and links have not been touched, although the base part has been read.
  std::vector<std::pair<ParameterId, CPlanParameter>> stored;
  const std::int32_t parameterCount = readCount();
  for (std::int32_t i = 0; i < parameterCount; ++i) {
    const auto id = static_cast<ParameterId>(archive.ReadInt());
    CPlanParameter parameter;
    parameter.Read(archive);
    stored.emplace_back(id, std::move(parameter));
  }
  std::vector<CPlanLink> storedInputs;
  const std::int32_t inputCount = readCount();
  for (std::int32_t i = 0; i < inputCount; ++i) storedInputs.emplace_back().Read(archive);
  std::vector<CPlanLink> storedOutputs;
  const std::int32_t outputCount = readCount();
  for (std::int32_t i = 0; i < outputCount; ++i) storedOutputs.emplace_back().Read(archive);
  // Outputs are taken whole from the record, since they may have been added after construction.
  // This must come before the parameters are merged, because HasOutput decides below which
  // undeclared ones are accepted.
  outputs_ = std::move(storedOutputs);

  std::sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) { return IdOrder()(a.first, b.first); });
  for (auto& [id, parameter] : stored) {
    // A stored text is pasted into macro source later: one that does not parse as exactly one expression
    // (a second one, statements, code after a ";") is not taken.
    if (!IsSingleMacroExpression(parameter.defaultExpression)) continue;
    const auto declared = parameters_.find(id);
    if (declared != parameters_.end()) {
      // A text stored for a real does not fit a parameter now declared as an integer, so it is
      // dropped and the declared default stays. On a match only the expression is taken;
      // validation and enabling remain those of the declaration.
      if (declared->second.type == parameter.type && declared->second.quantityKind == parameter.quantityKind) {
        declared->second.defaultExpression = parameter.defaultExpression;
        if (mergedIds) mergedIds->insert(ToInt(id));
      }
    } else if (HasOutput(id)) {
      // The plan writes each parameter under its own id: one stored under another is a damaged record, and kept
      // it would be written back under its own id and lost at the next read.
      if (parameter.id != id) continue;
      // With no declaration to supply them, the validation and enabling texts come from the record
      // too, so they must pass the same test as the expression.
      if (!IsSingleMacroExpression(parameter.validationExpression) || !IsSingleMacroExpression(parameter.enabledExpression))
        continue;
      parameters_.emplace(id, std::move(parameter));
      if (mergedIds) mergedIds->insert(ToInt(id));
    }
  }
  // Unlike the outputs, the inputs stay those of the constructor, and only their keys are
  // restored. A stored input that is not declared, or whose link kind differs, is ignored.
  for (const CPlanLink& storedInput : storedInputs) {
    for (CPlanLink& input : inputs_) {
      if (input.id != storedInput.id) continue;
      if (input.linkKind == storedInput.linkKind) input.key = storedInput.key;
      break;
    }
  }
}

// ---- helpers

std::int32_t OutputLabelId(ParameterId outputId) {
  // The numbers are ids of the resource strings that name new outputs; a Toolpath output, for
  // instance, takes its name from string 7377.
  static const std::pair<ParameterId, std::int32_t> kLabels[] = {
      {ParameterId::UntrimmedArea, 7370}, {ParameterId::TrimmedArea, 7371}, {ParameterId::TrimPCurves, 7372},
      {ParameterId::Geometry, 7373}, {ParameterId::Tessellations, 7374}, {ParameterId::MachiningPasses, 7375},
      {ParameterId::Toolpath, 7377}, {ParameterId::Boundaries, 7379}, {ParameterId::InaccessiblePasses, 7381},
      {ParameterId::BrokenSurfaces, 7382}, {ParameterId::TrimmedOutPasses, 7383},
      {ParameterId::InspectionVectors, 7473}, {ParameterId::InspectionResults, 7503}, {ParameterId::DatumPoints, 7523},
      {ParameterId::CoreRoughingTrimBoundaries, 7528}, {ParameterId::CoreRoughingExtensionBoundaries, 7529},
      {ParameterId::DrillingData, 7535}, {ParameterId::DrillingRemovedData, 7589}, {ParameterId::HoleData, 7634}};
  for (const auto& [output, label] : kLabels)
    if (output == outputId) return label;
  // An output without an entry is named by the string of its own parameter id.
  return ToInt(outputId);
}
