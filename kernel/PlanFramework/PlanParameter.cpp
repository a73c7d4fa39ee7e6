#include "PlanFramework/PlanParameter.h"

#include "Database/Archive/EntityArchive.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroSingleExpression.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"

namespace {
constexpr std::int32_t kParameterRecordVersion = 1;
constexpr int kSyntaxError = 4001;
}

CString CPlanParameter::Name() const { return LoadResourceString(id); }

CString ReturningFunctionSource(CMacroEnvironment& environment, const CString& heading, const CString& expression) {
  // Text that closes the function and goes on ("2; } bool Other() { return true") must never be compiled.
  if (!IsSingleMacroExpression(expression)) {
    environment.LogErrorId(kSyntaxError, environment.InternSourceName(u"MacroStringScanner"), 1);
    return CString();
  }
  return heading + u" { return " + expression + u"; }";
}

CString CPlanParameter::GetValueFunctionText(const CString& expression) const {
  return type.GetSourceText() + u" " + Name() + u"() { return " + expression + u"; }";
}

CString CPlanParameter::GetValidateFunctionText() const {
  return u"bool " + GetValidateName() + u"() { return " + validationExpression + u"; }";
}

CString CPlanParameter::GetEnabledFunctionText() const {
  return u"bool " + GetEnabledName() + u"() { return " + enabledExpression + u"; }";
}

bool CPlanParameter::DeclareFunction(CMacroEnvironment& environment) const {
  return environment.CompileText(type.GetSourceText() + u" " + Name() + u"();");
}

namespace {
bool CompileReturning(CMacroEnvironment& environment, const CString& heading, const CString& expression) {
  const CString source = ReturningFunctionSource(environment, heading, expression);
  return !source.IsEmpty() && environment.CompileText(source);
}
}  // namespace

bool CPlanParameter::DefineFunctions(CMacroEnvironment& environment) const {
  return CompileReturning(environment, type.GetSourceText() + u" " + Name() + u"()", defaultExpression) &&
         CompileReturning(environment, u"bool " + GetValidateName() + u"()", validationExpression) &&
         CompileReturning(environment, u"bool " + GetEnabledName() + u"()", enabledExpression);
}

bool CPlanParameter::RedefineValue(CMacroEnvironment& environment, const CString& expression) const {
  environment.RemoveFunction(Name());
  return DeclareFunction(environment) &&
         CompileReturning(environment, type.GetSourceText() + u" " + Name() + u"()", expression);
}

void CPlanParameter::Write(EntityArchive& archive) const {
  archive.WriteInt(kParameterRecordVersion).WriteInt(ToInt(id));
  type.Write(archive);
  archive.WriteString(defaultExpression).WriteString(validationExpression).WriteString(enabledExpression);
  archive.WriteInt(quantityKind);
}

void CPlanParameter::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kParameterRecordVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  id = static_cast<ParameterId>(archive.ReadInt());
  type.Read(archive);
  archive.ReadString(defaultExpression).ReadString(validationExpression).ReadString(enabledExpression);
  archive.ReadInt(quantityKind);
}

void CPlanLink::Write(EntityArchive& archive) const {
  archive.WriteInt(ToInt(id)).WriteInt(linkKind).WriteEntityReference(key).WriteBool(flag);
}

void CPlanLink::Read(EntityArchive& archive) {
  std::int32_t number = 0;
  archive.ReadInt(number).ReadInt(linkKind).ReadEntityReference(key).ReadBool(flag);
  id = static_cast<ParameterId>(number);
}

CString FormatParameterCall(ParameterId id) { return LoadResourceString(id) + u"()"; }

CString FormatEntityVariableName(ParameterId id) { return u"ek" + LoadResourceString(id); }

CString FormatRealConstant(double value) { return FormatReal(value, 15, false, u".", true, false); }

CString SubstituteValidationFormat(const CString& format, const CString& call) {
  const std::u16string& text = format.str();
  std::u16string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'%' && i + 1 < text.size()) {
      if (text[i + 1] == u'1' && (i + 2 >= text.size() || text[i + 2] < u'0' || text[i + 2] > u'9')) {
        result += call.str();
        ++i;
        continue;
      }
      if (text[i + 1] == u'%') {
        result += u'%';
        ++i;
        continue;
      }
    }
    result += text[i];
  }
  return CString(std::move(result));
}
