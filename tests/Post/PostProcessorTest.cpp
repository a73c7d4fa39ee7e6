// Post registrations as the settings hold them, macro posts loaded from their files (prologue, document types,
// user parameters), and two-stage posts: their chain, the outside program's arguments and its run.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "Macro/MacroList.h"
#include "Post/MacroPostProcessor.h"
#include "Post/ProxyPostProcessor.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/ProgressScope.h"
#include "tests/Entry/KernelDatabaseTest.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUserParameters =
    "void ppGetUserParameters(stringList& slCaptions, stringList& slNames) { slCaptions = [s: ]; slNames = [s: ]; }\n";

class PostProcessorTest : public KernelDatabaseTest {
protected:
  PostProcessorTest() { KernelSettings::InstallBackend(backend); }
  ~PostProcessorTest() override { KernelSettings::InstallBackend(nullptr); }

  void Register(const char16_t* name, int type, const std::string& fileName, const char16_t* description = nullptr,
                SettingsRoot root = SettingsRoot::Maker) {
    const CString key = PostProcessorKey(name);
    ASSERT_TRUE(backend->Write(root, key, u"Type", CString::FromUtf8(std::to_string(type))));
    ASSERT_TRUE(backend->Write(root, key, u"Filename", CString::FromUtf8(fileName)));
    ASSERT_TRUE(backend->Write(root, key, u"Description", description ? CString(description) : CString(name)));
  }
  void Set(const char16_t* name, const char16_t* value, const CString& text) {
    ASSERT_TRUE(backend->Write(SettingsRoot::Maker, PostProcessorKey(name), value, text));
  }
  // A macro post of that text, registered as Type 3 under `name`.
  std::string Post(const char16_t* name, const std::string& text, int type = 3) {
    const fs::path path = folder.Write(CString(name).ToUtf8() + ".mco", text);
    Register(name, type, path.string());
    return path.string();
  }
  std::shared_ptr<CMacroPostProcessor> LoadedMacroPost(const char16_t* name) {
    auto post = std::dynamic_pointer_cast<CMacroPostProcessor>(FindPostProcessor(name));
    EXPECT_TRUE(post && post->Load(&db));
    return post;
  }

  std::shared_ptr<CMapSettingsBackend> backend = std::make_shared<CMapSettingsBackend>();
};

TEST_F(PostProcessorTest, RegistrationTypeDecidesWhatPostIsMade) {
  struct Case {
    int type;
    const char* fileName;
    bool made;
  };
  for (const Case c : {Case{0, "a.mco", true}, Case{3, "a.mco", true}, Case{4, "a.mco", true}, Case{2, "", true},
                       Case{3, "", false}, Case{1, "a.mco", false}, Case{5, "a.mco", false}, Case{-1, "a.mco", false}}) {
    Register(u"P", c.type, c.fileName);
    const PostProcessorPtr post = FindPostProcessor(u"P");
    EXPECT_EQ(post != nullptr, c.made) << c.type << " '" << c.fileName << "'";
    if (post) {
      EXPECT_EQ(post->Type(), c.type);
    }
  }
  EXPECT_EQ(FindPostProcessor(u"Unregistered"), nullptr);
}

TEST_F(PostProcessorTest, EnumerationListsEachDescriptionOnceSorted) {
  Register(u"B", 3, "b.mco", u"Second");
  Register(u"A", 3, "a.mco", u"First");
  Register(u"A", 3, "a.mco", u"First", SettingsRoot::Host);
  StringList descriptions;
  EnumeratePostProcessors(descriptions);
  EXPECT_EQ(std::vector<CString>(descriptions.begin(), descriptions.end()), (std::vector<CString>{u"First", u"Second"}));
}

TEST_F(PostProcessorTest, ToolSheetPostsAreFoundThroughTheirFirstStagesAndLoopsEnd) {
  Register(u"Sheet", 4, "sheet.mco");
  Register(u"Chain", 2, "");
  Set(u"Chain", u"PostProcessor", u"Sheet");
  Register(u"Loop1", 2, "");
  Set(u"Loop1", u"PostProcessor", u"Loop2");
  Register(u"Loop2", 2, "");
  Set(u"Loop2", u"PostProcessor", u"Loop1");
  Register(u"Code", 3, "code.mco");
  EXPECT_TRUE(IsToolsheetPostProcessor(u"Sheet"));
  EXPECT_TRUE(IsToolsheetPostProcessor(u"Chain"));
  EXPECT_FALSE(IsToolsheetPostProcessor(u"Loop1"));
  EXPECT_FALSE(IsToolsheetPostProcessor(u"Code"));
  EXPECT_FALSE(IsToolsheetPostProcessor(u"Unregistered"));

  const PostProcessorPtr loop = FindPostProcessor(u"Loop1");
  ASSERT_NE(loop, nullptr);
  EXPECT_FALSE(loop->Load(&db));
}

TEST_F(PostProcessorTest, MacroPostCompilesAfterThePrologueAndListsItsDocumentTypes) {
  Post(u"Docs", std::string(kUserParameters) +
                    "int nTool = eToolNumber;\n"
                    "void ppGetDocTypes(stringList& slDescriptions, stringList& slFilters)\n"
                    "{ slDescriptions = [s: \"G-code\", \"Text\", \"Odd\"]; slFilters = [s: \"*.ngc\", \"*.txt\"]; }\n");
  const auto post = LoadedMacroPost(u"Docs");
  ASSERT_TRUE(post);
  StringList types;
  EXPECT_TRUE(post->GetDocTypes(types));
  EXPECT_EQ(std::vector<CString>(types.begin(), types.end()),
            (std::vector<CString>{u"\nG-code\n*.ngc", u"\nText\n*.txt"}));

  Post(u"NoDocs", kUserParameters);
  const auto bare = LoadedMacroPost(u"NoDocs");
  ASSERT_TRUE(bare);
  StringList none;
  EXPECT_FALSE(bare->GetDocTypes(none));
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_TRUE(bare->SetFileNameAndUnits(0, u"/tmp/x.ngc"));

  Post(u"Broken", "int f( { return 1; }\n");
  const PostProcessorPtr broken = FindPostProcessor(u"Broken");
  ASSERT_NE(broken, nullptr);
  EXPECT_FALSE(broken->Load(&db));
  EXPECT_FALSE(broken->IsLoaded());
}

TEST_F(PostProcessorTest, UserParametersTakeTheirStoredTextsEvaluated) {
  Post(u"Params",
       "int nPasses = 1;\nstring strTitle = \"a\\tb\\\"c\\r\";\nreal rLead = 0.5;\n"
       "void ppGetUserParameters(stringList& slCaptions, stringList& slNames)\n"
       "{ slCaptions = [s: \"Passes\", \"Title\", \"Lead\"]; slNames = [s: \"nPasses\", \"strTitle\", \"rLead\"]; }\n");
  ASSERT_TRUE(backend->Write(SettingsRoot::Maker, u"PostProcessors\\Params\\User Parameters", u"nPasses", u"2 * 3"));
  const auto post = LoadedMacroPost(u"Params");
  ASSERT_TRUE(post);
  ASSERT_TRUE(post->SetFileNameAndUnits(0, u"/tmp/x.ngc"));
  EXPECT_EQ(post->FormatVariableValue(u"strTitle"), CString(u"\"a\\tb\\\"c\\r\""));
  EXPECT_TRUE(post->LoadSettings());
  ASSERT_NE(post->FindVariable(u"nPasses"), nullptr);
  EXPECT_EQ(post->FindVariable(u"nPasses")->GetInt(0), 6);
  EXPECT_EQ(post->FindVariable(u"rLead")->GetReal(0), 0.5);
  EXPECT_EQ(post->GetUserParameterText(u"nPasses", true), CString(u"2 * 3"));
}

TEST_F(PostProcessorTest, TypeZeroPostWritesThroughItsOwnFunction) {
  const std::string body = std::string(kUserParameters) +
                           "bool ppWriteToolpath(const entityList& el, const string& strFile, const int& nUnits)\n"
                           "{ entity ek; if (!ppOpenTapeFile(strFile, ek, false)) return false;\n"
                           "  ppWriteTapeBlock(ek, \"units \" + IntToString(nUnits)); return ppCloseTapeFile(ek); }\n";
  Post(u"Own", body, 0);
  Post(u"Empty", std::string(kUserParameters) +
                     "bool ppWriteToolpath(const entityList& el, const string& strFile, const int& nUnits)\n"
                     "{ bool bNothing; return bNothing; }\n",
       0);
  CProgressScope progress = CProgressScope::ConstructSilent();
  const std::string tape = (folder / "own.txt").string();
  const auto own = LoadedMacroPost(u"Own");
  ASSERT_TRUE(own);
  EXPECT_TRUE(own->Process(progress, EntityList(), 1, CString::FromUtf8(tape)));
  EXPECT_EQ(ReadFileBytes(tape), "units 1\r\n");
  const auto empty = LoadedMacroPost(u"Empty");
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->Process(progress, EntityList(), 1, CString::FromUtf8((folder / "empty.txt").string())));
}

TEST(SecondStageArguments, WordsFirstThenTheBareNames) {
  struct Case {
    const char16_t* pattern;
    std::vector<std::string> arguments;
  };
  const CString intermediate = u"/tmp/ZEL a\"b", target = u"/out/part 1.ngc";
  for (const Case& c : {Case{u"%1 %2", {"/tmp/ZEL a\"b", "/out/part 1.ngc"}},
                        Case{u"  -i %1   -o=%2x ", {"-i", "/tmp/ZEL a\"b", "-o=/out/part 1.ngcx"}},
                        Case{u"\"%1\" \"two words\"", {"/tmp/ZEL a\"b", "two words"}},
                        Case{u"--plain", {"--plain"}},
                        Case{u"", {}}}) {
    EXPECT_EQ(SecondStageArguments(c.pattern, intermediate, target), c.arguments) << CString(c.pattern).ToUtf8();
  }
}

TEST_F(PostProcessorTest, TwoStagePostRunsItsProgramOnTheFirstStagesFile) {
  Post(u"First", std::string(kUserParameters) +
                     "bool ppTapefileBegin(const entityList& el, const int& nUnits, const string& strFileName)\n"
                     "{ entity ek; if (!ppOpenTapeFile(strFileName, ek, false)) return false;\n"
                     "  ppWriteTapeBlock(ek, \"first stage\"); return ppCloseTapeFile(ek); }\n");
  Register(u"Two", 2, "");
  Set(u"Two", u"PostProcessor", u"First");
  Set(u"Two", u"Program", u"cp");
  Set(u"Two", u"Arguments", u"%1 %2");
  Set(u"Two", u"UseTemporaryFile", u"1");
  Set(u"Two", u"WaitFor2ndStageProcess", u"1");
  const auto saved = CProxyPostProcessor::WaitPollInterval;
  CProxyPostProcessor::WaitPollInterval = std::chrono::milliseconds(10);
  const PostProcessorPtr post = FindPostProcessor(u"Two");
  ASSERT_NE(post, nullptr);
  ASSERT_TRUE(post->Load(&db));
  const fs::path target = folder / "with space.ngc";
  ASSERT_TRUE(post->SetFileNameAndUnits(0, CString::FromUtf8(target.string())));
  ASSERT_TRUE(post->LoadSettings());
  CProgressScope progress = CProgressScope::ConstructSilent();
  EXPECT_TRUE(post->Process(progress, EntityList(), 0, CString::FromUtf8(target.string())));
  CProxyPostProcessor::WaitPollInterval = saved;
  EXPECT_EQ(ReadFileBytes(target), "first stage\r\n");
}

}  // namespace
