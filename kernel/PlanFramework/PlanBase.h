#pragma once
// The database entity of every plan: its typed parameters (macro expressions for the value, the validation and
// the enabled state), its inputs and its outputs. The computation lives in the plan's evaluator.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Database/EntityBase.h"
#include "Database/Lists.h"
#include "PlanFramework/PlanParameter.h"
#include "Runtime/Ids.h"

class CEntityDatabase;
class CMacroEnvironment;
class CMacroProgram;
class EvaPlan;

class CPlanBase : public CEntityBase {
public:
  // Parameter ids compare as unsigned 32-bit numbers.
  struct IdOrder {
    bool operator()(ParameterId a, ParameterId b) const {
      return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b);
    }
  };
  using ParameterTable = std::map<ParameterId, CPlanParameter, IdOrder>;

  static constexpr std::int32_t kClassVersion = 3;

  explicit CPlanBase(std::int32_t planType);
  ~CPlanBase() override = default;

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  // Sets the plan's label to the evaluator's value of DefaultEntityLabel.
  virtual void ApplyDefaultLabel(EvaPlan& evaluator);
  // The type number the database stores for this plan's key.
  virtual std::int32_t GetStoredType() const;
  // Which kind of plan this passes for wherever plan kinds are tested: its stored type, except for plans that
  // stand for another plan (transform, select, meta, shaft profile), which answer their source's.
  virtual std::int32_t GetPlanType() const { return GetStoredType(); }
  // Keys of the inputs that are waited for, in input order.
  virtual void CollectInputs(EntityList& keys) const;
  // Creates the plan's output entities; the base creates none.
  virtual bool CreateOutputs(EvaPlan& evaluator);
  virtual void AddOwnKey(EntityList& keys) const;

  // Declarations: the first declaration of an id stays; every call reports success.
  bool AddParameter(ParameterId id, const CMacroType& type, std::int32_t quantityKind, const CString& defaultExpression,
                    const CString& validationFormat, const CString& enabledExpression, std::int32_t option);
  bool AddStringParameter(ParameterId id, const CString& text, const CString& validationFormat = u"true",
                          const CString& enabledExpression = u"true", std::int32_t option = 0);
  bool AddBoolParameter(ParameterId id, bool value, const CString& validationFormat = u"true",
                        const CString& enabledExpression = u"true", std::int32_t option = 0);
  bool AddIntParameter(ParameterId id, std::int32_t value, const CString& validationFormat = u"true",
                       const CString& enabledExpression = u"true", std::int32_t option = 0);
  bool AddRealParameter(ParameterId id, std::int32_t quantityKind, double value,
                        const CString& validationFormat = u"true", const CString& enabledExpression = u"true",
                        std::int32_t option = 0);
  bool AddRealExpressionParameter(ParameterId id, std::int32_t quantityKind, const CString& expression,
                                  const CString& validationFormat = u"true", const CString& enabledExpression = u"true",
                                  std::int32_t option = 0);
  bool AddExpressionParameter(ParameterId id, int base, std::int32_t quantityKind, const CString& expression,
                              const CString& validationFormat = u"true", const CString& enabledExpression = u"true",
                              std::int32_t option = 0);

  bool AddInput(ParameterId id, std::int32_t linkKind, CEntityKey key = {}, bool flag = false);
  // Creates the output entity in the plan's database and labels it; false when it cannot be made.
  bool AddOutput(ParameterId id, std::int32_t entityType, bool flag = false);
  bool AddExistingOutput(ParameterId id, CEntityKey key, bool flag = false);

  bool HasInput(ParameterId id) const;
  bool HasOutput(ParameterId id) const;
  CEntityKey GetInputKey(ParameterId id) const;
  CEntityKey GetOutputKey(ParameterId id) const;
  CEntityKey GetInputKeyAt(std::size_t index) const;
  CEntityKey GetOutputKeyAt(std::size_t index) const;
  ParameterId GetInputIdAt(std::size_t index) const { return inputs_.at(index).id; }
  bool SetInputKey(ParameterId id, CEntityKey key);
  bool SetOutputKey(ParameterId id, CEntityKey key);
  void RemoveOutput(ParameterId id);
  // Add to the collection entity of an output: a key goes in sorted without duplicates when the collection is
  // sorted, else at its end; a list is united into it. An output id the plan lacks (and, for the primary
  // forms, a plan without outputs) raises 8018; an output that is not a collection 8026.
  void AddKeyToOutputCollection(ParameterId outputId, CEntityKey key) const;
  void AddListToOutputCollection(ParameterId outputId, const EntityList& list) const;
  void AddKeyToPrimaryOutput(CEntityKey key) const;
  void AddListToPrimaryOutput(const EntityList& list) const;
  const std::vector<CPlanLink>& Inputs() const { return inputs_; }
  const std::vector<CPlanLink>& Outputs() const { return outputs_; }

  bool HasParameter(ParameterId id) const { return parameters_.count(id) != 0; }
  const CPlanParameter& FindParameter(ParameterId id) const { return parameters_.at(id); }
  CPlanParameter& FindParameter(ParameterId id) { return parameters_.at(id); }
  bool FindParameterByName(const CString& name, std::int32_t& id) const;
  const ParameterTable& Parameters() const { return parameters_; }
  // Replaces the default expression of a declared parameter; false when the id is not declared.
  bool SetDefaultExpression(ParameterId id, const CString& expression);

  void CopyParametersFrom(const CPlanBase& other);
  void UpdateInputKeysFromEvaluator(EvaPlan& evaluator);

  // Compilation of the parameters into functions of `environment` and a program over it (never fails).
  std::unique_ptr<CMacroProgram> CompileParameters(CMacroEnvironment& environment, CEntityDatabase* database) const;
  // The same over a layer of the type's compiled table (`shared`, the texts it was compiled from, laid out as
  // this plan's): only the texts of this plan's own are compiled, and a text that fails leaves every later
  // function as a whole compile leaves it.
  std::unique_ptr<CMacroProgram> CompileParametersOver(CMacroEnvironment& layer, const ParameterTable& shared,
                                                       CEntityDatabase* database) const;
  bool DeclareEntityVariables(CMacroEnvironment& environment, const std::vector<CPlanLink>& links) const;
  bool CompileParameterFunctions(CMacroEnvironment& environment) const;
  bool BindInputVariables(CMacroProgram& program) const;
  static bool BindOutputVariables(CMacroProgram& program, const std::vector<CPlanLink>& outputs);

protected:
  // Read with the ids whose stored default expressions were taken into the table.
  void ReadRecord(EntityArchive& archive, std::set<std::int32_t>* mergedIds);

private:
  ParameterTable parameters_;
  std::vector<CPlanLink> inputs_;
  std::vector<CPlanLink> outputs_;
};

// How many generated texts (declarations, prototypes, definitions) this process has compiled.
long long CompiledParameterTexts();

// The label text id of each output id that a plan creates; the id itself when it has none of its own.
std::int32_t OutputLabelId(ParameterId outputId);
