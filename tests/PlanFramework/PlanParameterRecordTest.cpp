// One parameter record and one connection record: the function texts a parameter compiles to, and both
// records' archive forms.

#include <gtest/gtest.h>

#include "tests/Plans/MemoryArchive.h"
#include "PlanFramework/PlanParameter.h"
#include "Runtime/Ids.h"

namespace {

// 0, or the message id of the archive exception the record's reading raised.
template <class Record>
int ReadRecord(Record& record, PlanMemoryArchive& archive) {
  // Each call starts over at the record's beginning, which lets a test read an archive, patch its
  // bytes and read it again.
  archive.StartReading();
  try {
    // Only the archive exception becomes a number; another exception type leaves the helper and
    // fails the test.
    record.Read(archive);
  } catch (const CEntityArchiveException& e) {
    return e.MessageId();
  }
  return 0;
}

TEST(PlanParameterRecord, FunctionTexts) {
  CPlanParameter parameter;
  parameter.id = ParameterId::ToolCutterDiameter;
  parameter.type = CMacroType(CMacroType::Real, CMacroType::Singlet);
  parameter.validationExpression = u"ToolCutterDiameter() > 0";
  parameter.enabledExpression = u"true";
  // The expression comes from the argument, not from the parameter's default, which is still unset
  // here. The function names are built from the id's name.
  EXPECT_EQ(parameter.GetValueFunctionText(u"6"), u"real ToolCutterDiameter() { return 6; }");
  EXPECT_EQ(parameter.GetValidateName(), u"ToolCutterDiameter_Validate");
  EXPECT_EQ(parameter.GetEnabledName(), u"ToolCutterDiameter_Enabled");
  EXPECT_EQ(parameter.GetValidateFunctionText(), u"bool ToolCutterDiameter_Validate() { return ToolCutterDiameter() > 0; }");
  EXPECT_EQ(parameter.GetEnabledFunctionText(), u"bool ToolCutterDiameter_Enabled() { return true; }");
  // The list kind changes only the return type in the text; name and body are built as before.
  parameter.type = CMacroType(CMacroType::Real, CMacroType::Sorted);
  EXPECT_EQ(parameter.GetValueFunctionText(u"[r: ]"), u"sorted realList ToolCutterDiameter() { return [r: ]; }");
}

TEST(PlanParameterRecord, ArchiveForms) {
  CPlanParameter written;
  written.id = ParameterId::ToolCutterDiameter;
  written.type = CMacroType(CMacroType::Real, CMacroType::Singlet);
  written.defaultExpression = u"6";
  written.validationExpression = u"true";
  written.enabledExpression = u"false";
  // Differs from the 0 expected after reading, so an option carried by the record would show.
  written.option = 1;
  written.quantityKind = QuantityKind::FileName;
  PlanMemoryArchive archive;
  written.Write(archive);
  CPlanParameter read;
  ASSERT_EQ(ReadRecord(read, archive), 0);
  EXPECT_EQ(read.id, written.id);
  EXPECT_EQ(read.type, written.type);
  EXPECT_EQ(read.defaultExpression, u"6");
  EXPECT_EQ(read.validationExpression, u"true");
  EXPECT_EQ(read.enabledExpression, u"false");
  EXPECT_EQ(read.quantityKind, QuantityKind::FileName);
  EXPECT_EQ(read.option, 0);  // not stored

  // Turns version 1 into 2 by its low byte alone; the rest of the record stays as written, so the
  // refusal with 8012 can come only from the version.
  archive.data[0] = 2;  // the version word
  CPlanParameter newer;
  EXPECT_EQ(ReadRecord(newer, archive), 8012);

  CPlanLink link{ParameterId::ToolCutterDiameter, PlanLinkKind::Reference, CEntityKey(), true};
  PlanMemoryArchive linkArchive;
  link.Write(linkArchive);
  // The flag is the record's last word, stored as a 32-bit 1 for true. It is copied out bytewise
  // because its place in the buffer need not be aligned.
  std::int32_t flagWord = 0;
  std::memcpy(&flagWord, linkArchive.data.data() + linkArchive.data.size() - 4, 4);
  EXPECT_EQ(flagWord, 1);
  CPlanLink readLink;
  ASSERT_EQ(ReadRecord(readLink, linkArchive), 0);
  EXPECT_TRUE(readLink.flag);
  EXPECT_EQ(readLink.linkKind, PlanLinkKind::Reference);
}

}  // namespace
