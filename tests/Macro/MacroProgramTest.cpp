/*
 * Exercises the calling side of the macro program: how a host passes argument and result lists,
 * what a refused or failed call leaves behind, and how the built-in functions are installed. The
 * shared fixture compiles a few functions that count their runs in a global, so a test can tell a
 * call refused up front from one that stopped midway. Calls report through their return value,
 * through the log or, for a runtime error, through an exception. Several tests also check that the
 * value stack is empty afterwards, because the same program serves further calls.
 */
#include <gtest/gtest.h>

#include "MacroTestSupport.h"
#include "Macro/SystemFunctions.h"
#include "Runtime/Exceptions.h"

namespace {

class MacroCallProtocol : public MacroTest {
protected:
  void SetUp() override {
    // The base set-up has to come first, as the Compile below works on what it prepares.
    MacroTest::SetUp();
    ASSERT_TRUE(Compile("int runs = 0;"
                        "void touch(intList& l) { runs += 1; l += 9; }"
                        "int count() { runs += 1; return runs; }"
                        "int keep() { runs += 1; }"
                        "real scale(real x, intList factors) { return x * size(factors); }"
                        "int broken() { return \"no\"; }"
                        "int callsBroken() { runs += 1; return broken() + 1; }"))
        << Log();
    // broken returns a string from an int function and fails its check, though the compile
    // succeeds. Clearing here lets the tests demand an empty log for what the calls themselves do.
    log_.clear();
  }
  int Runs() { return Program().FindGlobal(u"runs")->GetInt(0); }
};

// The 5 survives because a void function never touches the result list, while the reference
// parameter lets the 9 reach the caller's own list.
TEST_F(MacroCallProtocol, VoidFunctionIgnoresAGivenResultList) {
  CMacroList result(CMacroType::Int, false), list(CMacroType::Int, false);
  result.AddInt(5);
  EXPECT_TRUE(Program().CallFunction(u"touch", &result, {&list}));
  EXPECT_EQ(Render(result), "5");
  EXPECT_EQ(Render(list), "9");
}

// A missing result list is found before the body starts, so the counter stays at 0, and the
// refusal is not logged.
TEST_F(MacroCallProtocol, ValueFunctionWithoutResultListRunsNothing) {
  EXPECT_FALSE(Program().CallFunction(u"count", nullptr));
  EXPECT_EQ(Runs(), 0);
  EXPECT_TRUE(log_.empty());
}

// The result list is not emptied before the call: without a return statement the caller's 42 is
// still there, and the call counts as successful.
TEST_F(MacroCallProtocol, FunctionWithoutReturnLeavesTheResultAsPassed) {
  CMacroList result(CMacroType::Int, false);
  result.AddInt(42);
  EXPECT_TRUE(Program().CallFunction(u"keep", &result));
  EXPECT_EQ(Render(result), "42");
  EXPECT_EQ(Runs(), 1);
}

TEST_F(MacroCallProtocol, UnknownFunctionReturnsFalse) {
  CMacroList result(CMacroType::Int, false);
  EXPECT_FALSE(Program().CallFunction(u"nowhere", &result));
}

struct SignatureCase {
  const char* name;
  int resultBase;
  // One entry for each list passed; 0 stands for a null pointer in place of a list.
  std::vector<int> argumentBases;
};

void PrintTo(const SignatureCase& c, std::ostream* out) { *out << c.name << " with " << c.argumentBases.size() << " lists"; }

class MacroSignatureRefusal : public MacroCallProtocol, public ::testing::WithParamInterface<SignatureCase> {};

TEST_P(MacroSignatureRefusal, MismatchedListsAreRefusedBeforeAnythingRuns) {
  CMacroList result(GetParam().resultBase, false);
  // Owns the lists, while the vector below holds plain pointers to them for the call, so it must
  // outlive that call.
  std::vector<std::unique_ptr<CMacroList>> owned;
  std::vector<CMacroList*> arguments;
  for (int base : GetParam().argumentBases) {
    owned.push_back(base ? std::make_unique<CMacroList>(base, false) : nullptr);
    arguments.push_back(owned.back().get());
  }
  EXPECT_FALSE(Program().CallFunction(CString::FromUtf8(GetParam().name), &result, arguments));
  EXPECT_EQ(Runs(), 0);
  EXPECT_TRUE(Logged(std::string(GetParam().name) + " - the arguments or the result list do not match the function's parameters."))
      << Log();
  // A refused call must leave nothing on the stack for the next one to trip over.
  EXPECT_EQ(Program().GetValueStack().Count(), 0);
}

// Covers too few and too many lists, a null list, a wrong type in first or second place, and a
// result list of the wrong type even when the arguments fit.
INSTANTIATE_TEST_SUITE_P(
    Protocol, MacroSignatureRefusal,
    ::testing::Values(SignatureCase{"touch", CMacroType::Int, {}}, SignatureCase{"touch", CMacroType::Int, {CMacroType::Real}},
                      SignatureCase{"touch", CMacroType::Int, {CMacroType::Int, CMacroType::Int}},
                      SignatureCase{"touch", CMacroType::Int, {0}}, SignatureCase{"count", CMacroType::Real, {}},
                      SignatureCase{"scale", CMacroType::Real, {CMacroType::Real, CMacroType::Real}},
                      SignatureCase{"scale", CMacroType::String, {CMacroType::Real, CMacroType::Int}}));

// callsBroken does start, so runs becomes 1 and is not rolled back when the call to broken ends
// it. The next call to count therefore gives 2, which also shows that the program stays usable.
TEST_F(MacroCallProtocol, FunctionThatFailedItsCheckEndsTheCallQuietly) {
  CMacroList result(CMacroType::Int, false);
  EXPECT_FALSE(Program().CallFunction(u"callsBroken", &result));
  EXPECT_EQ(Runs(), 1);
  EXPECT_TRUE(log_.empty()) << Log();
  EXPECT_EQ(Program().GetValueStack().Count(), 0);
  EXPECT_TRUE(Program().CallFunction(u"count", &result));
  EXPECT_EQ(Render(result), "2");
}

TEST_F(MacroCallProtocol, FunctionHandlesCallWhatWasFound) {
  const CMacroFunctionHandle handle = Program().FindFunction(u"scale");
  ASSERT_TRUE(handle);
  // A handle carries both an index and a function pointer, and the two must lead to the same
  // function.
  EXPECT_EQ(Program().FindFunctionByIndex(handle.index).function, handle.function);
  CMacroList result(CMacroType::Real, false), x(CMacroType::Real, false), factors(CMacroType::Int, false);
  x.AddReal(1.5);
  factors.AddInt(1);
  factors.AddInt(1);
  CMacroList* arguments[] = {&x, &factors};
  EXPECT_TRUE(Program().CallFunctionHandle(handle, &result, arguments));
  // scale multiplies by the number of factors and not by their values: 1.5 * 2 = 3.
  EXPECT_EQ(Render(result), "3");
}

TEST_F(MacroCallProtocol, LocalisedNameFallsBackToThePlainName) {
  ASSERT_TRUE(Compile("int ppGetDocTypes() { return 1; }"));
  EXPECT_EQ(Program().GetLocalisedName(u"ppGetDocTypes%s").ToUtf8(), "ppGetDocTypes");
  CMacroList result(CMacroType::Int, false);
  EXPECT_TRUE(Program().CallLocalisedFunction(u"ppGetDocTypes%s", &result, {}));
  EXPECT_EQ(Render(result), "1");
}

// Adding 7 twice keeps one entry, so a single removal is enough to drop a key.
TEST_F(MacroCallProtocol, ResourcesAreKeptSorted) {
  Program().AddResource(7);
  Program().AddResource(3);
  Program().AddResource(7);
  EXPECT_EQ(Program().GetResources().Elements(), (std::vector<CEntityKey>{3, 7}));
  Program().RemoveResource(3);
  EXPECT_EQ(Program().GetResources().Elements(), (std::vector<CEntityKey>{7}));
  // Without a database a listed file cannot be closed: Reset says so, and the key has left the list.
  EXPECT_THROW(Program().Reset(), CExceptionSourceLocation);
  EXPECT_TRUE(Program().GetResources().IsEmpty());
}

TEST_F(MacroTest, SteadyStateCallsMakeNoNewLists) {
  ASSERT_TRUE(Compile("real poly(real x) { real y; y = 3 * x * x + 2 * x + 1; intList l; l += [i: 1, 2]; "
                      "for (int i in l) y += i; return y > 0 ? y : -y; }"));
  CMacroList x(CMacroType::Real, false), result(CMacroType::Real, false);
  x.AddReal(2.0);
  // The warm-up calls may create lists; only after them must the count stand still, which shows
  // that later calls reuse what exists.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Program().CallFunction(u"poly", &result, {&x}));
  const int made = Program().GetValueStack().ListsCreated();
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(Program().CallFunction(u"poly", &result, {&x}));
  EXPECT_EQ(Program().GetValueStack().ListsCreated(), made);
  // For x = 2 the polynomial gives 12 + 4 + 1 = 17, and the loop adds 1 and 2.
  EXPECT_EQ(Render(result), "20");
}

TEST(MacroSystemFunctions, AllPrototypesInstallWithoutDiagnostic) {
  // The capture must exist before the environment, whose constructor installs the prototypes and
  // would log any trouble with them.
  MacroLogCapture capture;
  CMacroEnvironment environment;
  // front() is evaluated only when the check fails, that is when there is at least one line.
  EXPECT_TRUE(capture.Lines().empty()) << capture.Lines().front();
  const auto table = SystemFunctionTable();
  ASSERT_EQ(table.size(), 188u);  // the kernel's 187 and the inspection vector placement
  int number = 0;
  for (const auto& entry : table) {
    // Numbers start at 1 and follow the table, so moving an entry changes the numbers of those
    // after it.
    ++number;
    const CString prototype(entry.prototype);
    // Cuts the name out of the prototype: int abs(const int& i) becomes int abs, and the part
    // after the last space is abs. The trim matters if a space stands before the bracket, since
    // the last space would otherwise be that one and the name would be empty.
    const int open = prototype.Find(u'(');
    CString head = prototype.Left(open);
    head.TrimRight();
    const CString name = head.Mid(head.ReverseFind(u' ') + 1);
    const CMacroSymbol* symbol = environment.FindGlobal(name);
    ASSERT_NE(symbol, nullptr) << name;
    EXPECT_EQ(symbol->GetKind(), CMacroSymbol::Function) << name;
    EXPECT_EQ(symbol->GetNumber(), number) << name;
    const auto handle = environment.FindFunctionByName(name);
    ASSERT_TRUE(handle) << name;
    EXPECT_TRUE(handle.function->IsSystemFunction());
  }
  const auto& ppOpen = environment.FindFunctionByName(u"ppOpenTapeFile").function->GetParameters();
  ASSERT_EQ(ppOpen.size(), 3u);
  EXPECT_EQ(ppOpen[1]->GetType().GetSourceText().ToUtf8(), "entity&");
  EXPECT_EQ(ppOpen[2]->GetType().GetSourceText().ToUtf8(), "bool");
}

TEST(MacroSystemFunctions, AliasesShareOneRoutine) {
  CMacroEnvironment environment;
  const auto native = [&](const char16_t* name) {
    // The cast is unchecked and holds only for names that belong to system functions.
    return static_cast<CMacroSystemFunction&>(*environment.FindFunctionByName(name).function).GetNative();
  };
  EXPECT_EQ(native(u"ceil"), native(u"RoundUp"));
  // Without this, two entries that both lack a routine would pass as equal.
  EXPECT_NE(native(u"ceil"), nullptr);
}

// The compile succeeds because the prototype is known; the lack of a routine shows only when the
// call runs. It then throws instead of returning false, and the stack must be empty even on that
// path.
TEST_F(MacroTest, SystemFunctionWithoutNativeCodeIsARuntimeError) {
  ASSERT_TRUE(Compile("string f() { return GetProjectDirectory(); }"));
  EXPECT_THROW(Call("f", CMacroType::String), CMacroRuntimeException);
  EXPECT_TRUE(Logged("GetProjectDirectory - this system function is not available in this version.")) << Log();
  EXPECT_EQ(Program().GetValueStack().Count(), 0);
}

}  // namespace
