/*
 * Checks how the user's locale becomes a list of language abbreviations and how those
 * abbreviations pick a localised macro function or macro file. A scope object replaces the locale
 * variables of the process, the code under test reads them while the scope lives, and its
 * destructor puts the old values back. Names are patterns with %s in the place of the
 * abbreviation, and the more specific language wins over the primary one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Macro/MacroLocale.h"
#include "MacroTestSupport.h"
#include "support/TempFolder.h"

namespace {

// Sets the user's locale for one test and restores the environment afterwards.
class LocaleScope {
public:
  explicit LocaleScope(const char* locale) {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(variable);
      // The text is copied because the next line may invalidate the pointer from getenv; nullopt
      // keeps an unset variable apart from an empty one.
      saved_.emplace_back(variable, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(variable);
    }
    // LC_ALL and LC_MESSAGES outrank LANG, so this value counts only because all three were
    // cleared first.
    setenv("LANG", locale, 1);
  }
  ~LocaleScope() {
    for (const auto& [variable, value] : saved_) {
      if (value) setenv(variable, value->c_str(), 1);
      else unsetenv(variable);
    }
  }

private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

std::vector<std::string> Abbreviations() {
  std::vector<std::string> names;
  for (const auto& name : UserLanguageAbbreviations()) names.push_back(name.ToUtf8());
  return names;
}

TEST(MacroLocale, SpecificThenPrimaryLanguage) {
  {
    LocaleScope locale("de_AT.UTF-8");
    EXPECT_EQ(Abbreviations(), (std::vector<std::string>{"DEA", "DEU"}));
  }
  {
    // Here the specific and the primary language coincide, and the abbreviation is listed once.
    LocaleScope locale("de_DE.UTF-8");
    EXPECT_EQ(Abbreviations(), (std::vector<std::string>{"DEU"}));
  }
  {
    LocaleScope locale("C.UTF-8");
    EXPECT_TRUE(Abbreviations().empty());
  }
}

TEST_F(MacroTest, LocalisedFunctionPrefersTheUsersLanguage) {
  LocaleScope locale("de_AT.UTF-8");
  ASSERT_TRUE(Compile("int ppGetDocTypesDEU() { return 2; } int ppGetDocTypes() { return 3; }"));
  EXPECT_EQ(Program().GetLocalisedName(u"ppGetDocTypes%s").ToUtf8(), "ppGetDocTypesDEU");
  CMacroList result(CMacroType::Int, false);
  EXPECT_TRUE(Program().CallLocalisedFunction(u"ppGetDocTypes%s", &result, {}));
  EXPECT_EQ(Render(result), "2");
  // The same environment gains a better match, so the name must be looked up afresh and not
  // remembered from the call above.
  ASSERT_TRUE(Compile("int ppGetDocTypesDEA() { return 1; }"));
  EXPECT_EQ(Program().GetLocalisedName(u"ppGetDocTypes%s").ToUtf8(), "ppGetDocTypesDEA");
}

TEST_F(MacroTest, MacroFileByLocalisedName) {
  LocaleScope locale("fr_CA.UTF-8");
  TempFolder folder;
  folder.Write("postFRA.mco", "");
  folder.Write("post.mco", "");
  CString name;
  ASSERT_TRUE(FindMacroFile(u"post%s.mco", name, CString::FromUtf8(folder.path().string())));
  EXPECT_EQ(std::filesystem::path(name.ToUtf8()).filename(), "postFRA.mco");
  std::filesystem::remove(folder / "postFRA.mco");
  // This pattern has no extension, yet post.mco is found.
  ASSERT_TRUE(FindMacroFile(u"post%s", name, CString::FromUtf8(folder.path().string())));
  EXPECT_EQ(std::filesystem::path(name.ToUtf8()).filename(), "post.mco");
  std::filesystem::remove(folder / "post.mco");
  EXPECT_FALSE(FindMacroFile(u"post%s.mco", name, CString::FromUtf8(folder.path().string())));
  EXPECT_TRUE(Logged("Macro file post.mco was not found.")) << Log();
}

}  // namespace
