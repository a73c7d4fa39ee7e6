#pragma once
// Plans made by macro text in a database of every kernel class, written back by the database-to-macro writer,
// and the written program read as text or compiled and run on a second database.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityTypeTable.h"
#include "Diagnostics/DatabaseMacroWriter.h"
#include "Entry/KernelEntry.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Ids.h"
#include "SystemFunctions/SystemFunctionTestSupport.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "support/TempFolder.h"

// Takes every plan a macro creates without running it.
class AcceptingExecution : public CPlanExecutionService {
public:
  void StopAndJoin() override {}
  bool SubmitPlan(CEntityKey) override { return true; }
};

struct WrittenMacro {
  bool result = false;
  std::string bytes;
  // The text as UTF-8 with the date line left out.
  std::string text;
};

// A plan as the rebuilt database must hold it again: its type and every parameter text but the instance number.
struct PlanImage {
  std::int32_t type = 0;
  std::vector<std::pair<ParameterId, std::string>> parameters;
  friend bool operator==(const PlanImage&, const PlanImage&) = default;
};

class MacroWriterTest : public SystemFunctionTest {
protected:
  void SetUp() override {
    RegisterKernelClasses();
    SystemFunctionTest::SetUp();
    database_->AttachPlanExecution(std::make_unique<AcceptingExecution>());
  }

  // Runs "entityList f() { BODY }" on `database` and returns its list.
  EntityList Make(const std::string& body, CEntityDatabase* database = nullptr) {
    if (!database) database = database_.get();
    EntityList keys;
    EXPECT_TRUE(Recompile("entityList f() { " + body + " }", database)) << Log();
    CMacroList result(CMacroType::Entity, false);
    try {
      EXPECT_TRUE(Program().CallFunction(u"f", &result, {})) << Log();
    } catch (...) {
      ADD_FAILURE() << Log();
    }
    for (int i = 0; i < result.GetCount(); ++i) keys.Append(CEntityKey(result.GetEntity(i)));
    return keys;
  }

  WrittenMacro Write(const EntityList& keys, std::int32_t dialogMode = 0, std::int32_t finishFlags = 0,
                     bool triangulatedSurfacesInput = false, bool writeProjectSettings = false) {
    const std::string path = (folder_ / "written.mco").string();
    WrittenMacro written;
    {
      CDatabaseMacroWriter writer(*database_, CString::FromUtf8(path), triangulatedSurfacesInput,
                                  writeProjectSettings, dialogMode, finishFlags);
      written.result = writer.WriteMacro(keys);
    }
    std::ifstream in(path, std::ios::binary);
    written.bytes.assign(std::istreambuf_iterator<char>(in), {});
    std::u16string wide;
    for (std::size_t i = 2; i + 1 < written.bytes.size(); i += 2)
      wide += static_cast<char16_t>(static_cast<unsigned char>(written.bytes[i]) |
                                    static_cast<unsigned char>(written.bytes[i + 1]) << 8);
    const std::string all = CString(wide).ToUtf8();
    // The second line is the date.
    const std::size_t first = all.find("\r\n"), second = all.find("\r\n", first + 2);
    written.text = all.substr(0, first + 2) + all.substr(second + 2);
    return written;
  }

  // Compiles the written program on `database` and calls its main; the plans it returns.
  EntityList Rebuild(const WrittenMacro& written, CEntityDatabase* database) {
    EXPECT_TRUE(Recompile(written.text, database)) << Log() << "\n" << written.text;
    CMacroList boundary(CMacroType::Entity, true), selected(CMacroType::Entity, false);
    boundary.AddEntity(0);
    CMacroList result(CMacroType::Entity, false);
    try {
      EXPECT_TRUE(Program().CallFunction(u"main", &result, {&boundary, &selected})) << Log();
    } catch (...) {
      ADD_FAILURE() << Log() << "\n" << written.text;
    }
    EntityList keys;
    for (int i = 0; i < result.GetCount(); ++i) keys.Append(CEntityKey(result.GetEntity(i)));
    return keys;
  }

  static PlanImage Image(CEntityDatabase& database, CEntityKey key) {
    PlanImage image;
    image.type = database.GetEntityTypeNumber(key);
    const CTypedDtbObjectPtrR<CPlanBase> plan(&database, key, true);
    for (const auto& [id, parameter] : plan->Parameters())
      if (id != ParameterId::PlanInstance && !plan->HasInput(id) && !plan->HasOutput(id))
        image.parameters.emplace_back(id, parameter.defaultExpression.ToUtf8());
    return image;
  }

  // The images of a plan and of the plans it takes as inputs, depth first.
  static void Images(CEntityDatabase& database, CEntityKey key, std::vector<PlanImage>& images) {
    if (key.IsNull() || !IsPlanTypeRole(database.GetEntityTypeNumber(key))) return;
    std::vector<CEntityKey> inputs;
    {
      const CTypedDtbObjectPtrR<CPlanBase> plan(&database, key, true);
      for (const CPlanLink& input : plan->Inputs()) inputs.push_back(input.key);
    }
    for (const CEntityKey input : inputs) Images(database, input, images);
    images.push_back(Image(database, key));
  }

  TempFolder folder_;
  testing_support::TestDatabase database_;
};
