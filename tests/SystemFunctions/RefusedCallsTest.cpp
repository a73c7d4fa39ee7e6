// Calls whose work belongs to parts of the kernel that are not here yet end the macro with the run-time error
// and a log line that names the function; none of them makes anything or reports success.

#include "SystemFunctionTestSupport.h"

#include "Database/CollectionRegistration.h"
#include "Database/DatabaseTestSupport.h"
#include "Database/TessBoundaryCollection.h"
#include "Tessellation/Entities/TessBoundary.h"

namespace {

struct RefusedCall {
  const char* name;
  const char* call;
};

void PrintTo(const RefusedCall& c, std::ostream* out) { *out << c.name; }

class RefusedCallTest : public SystemFunctionTest, public ::testing::WithParamInterface<RefusedCall> {
protected:
  void SetUp() override {
    RegisterCollectionClasses();
    SystemFunctionTest::SetUp();
  }
  testing_support::TestDatabase database_;
};

TEST_P(RefusedCallTest, EndsTheMacroAndNamesTheFunction) {
  const RefusedCall& c = GetParam();
  ASSERT_TRUE(Recompile(std::string("void f() { entity e; bool b; ") + c.call + "; }", database_.get())) << Log();
  EXPECT_THROW(static_cast<void>(Program().CallFunction(u"f", nullptr)), CMacroRuntimeException) << c.call;
  EXPECT_TRUE(Logged(std::string(c.name) + " - this system function is not available in this version.")) << Log();
  // Nothing was made on the way.
  EntityList made;
  for (std::int32_t type : {CTessBoundary::kTypeNumber, CollectionType::Boundary, 9010, 9011, 5054}) {
    database_->GetKeysOfType(made, type);
    EXPECT_EQ(made.GetCount(), 0) << c.call << " " << type;
  }
}

INSTANTIATE_TEST_SUITE_P(
    LaterParts, RefusedCallTest,
    ::testing::Values(
        // Boundaries answer the toolpath frags they are cut into.
        RefusedCall{"Create2DBoundary", "e = Create2DBoundary([r: 0, 0, 10, 0, 10, 10], [i: 0, 1, 2], true)"},
        // Moves of toolpaths: the machining area installs these; a kernel without it refuses them.
        RefusedCall{"MeasureMaxDist", "real d; d = MeasureMaxDist(e, 0, 0)"},
        RefusedCall{"GetFragWholeKey", "e = GetFragWholeKey(e)"},
        RefusedCall{"ppGetFeedrateIndex", "int i; i = ppGetFeedrateIndex(e)"},
        // Post-processors, tape files and CL data.
        RefusedCall{"ppGetDefaultTapeFileNameExtension", "string s; s = ppGetDefaultTapeFileNameExtension(\"Fanuc\")"},
        RefusedCall{"ppOpenTapeFile", "b = ppOpenTapeFile(\"out.tap\", e, false)"},
        RefusedCall{"ppWriteTapeBlock", "b = ppWriteTapeBlock(e, \"G0 X0\")"},
        RefusedCall{"ppCloseTapeFile", "b = ppCloseTapeFile(e)"},
        RefusedCall{"ppOpenCLDFile", "b = ppOpenCLDFile(\"out.cld\", e)"},
        RefusedCall{"ppWriteCLDBlock", "b = ppWriteCLDBlock(e, 2000, 1, \"6513249 4294967295\")"},
        RefusedCall{"ppWriteCLD5000Block", "b = ppWriteCLD5000Block(e, 5000, 5, 0, 0, [p: MakePoint(1, 2, 3)])"},
        RefusedCall{"ppCloseCLDFile", "b = ppCloseCLDFile(e)"}));

// The boundary's own checks come first: bad points or an empty grid are refused as bad arguments.
TEST_F(SystemFunctionTest, BoundaryArgumentsAreCheckedBeforeTheRefusal) {
  testing_support::TestDatabase database;
  const char* calls[] = {
      "Create2DBoundary([r: 0, 0, 10, 0, 10], [i: 0, 1, 2], true)",
      "Create2DBoundary([r: ], [i: 0], true)",
      "Create2DBoundary([r: 0, 0], [i: ], true)",
  };
  for (const char* call : calls) {
    log_.clear();
    ASSERT_TRUE(Recompile(std::string("entity f() { return ") + call + "; }", database.get())) << Log();
    CMacroList result(CMacroType::Entity, false);
    EXPECT_THROW(static_cast<void>(Program().CallFunction(u"f", &result)), CMacroRuntimeException) << call;
    EXPECT_FALSE(Logged("not available")) << call << "\n" << Log();
  }
}

}  // namespace
