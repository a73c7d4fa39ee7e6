// The macro guide lists the names the language keeps for itself: its words and its system functions, as the
// scanner and the installed system functions have them, no more and no fewer.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "Macro/MacroScanner.h"
#include "MacroTestSupport.h"
#include "support/TempFolder.h"

namespace {

class ReservedNamesTest : public MacroTest {};

// The names in backquotes of the guide's section "Reserved names".
std::set<std::string> ListedNames() {
  const std::string guide = ReadFileBytes(std::filesystem::path(MILLROOK_SOURCE_DIR) / "docs" / "macros.md");
  const std::size_t start = guide.find("\n## Reserved names\n");
  if (start == std::string::npos) return {};
  const std::size_t end = guide.find("\n## ", start + 1);
  const std::string section = guide.substr(start, end == std::string::npos ? std::string::npos : end - start);
  const std::string list = section.substr(section.find(":\n\n"));
  std::set<std::string> names;
  const std::regex name("`([A-Za-z_][A-Za-z0-9_]*)`");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), name); it != std::sregex_iterator(); ++it)
    names.insert((*it)[1].str());
  return names;
}

TEST_F(ReservedNamesTest, TheGuideListsEveryWordAndSystemFunctionOfTheLanguage) {
  std::set<std::string> reserved;
  for (const std::string_view word : MacroKeywords()) reserved.emplace(word);
  environment_->GetGlobals().ForEach([&](const CMacroSymbol& symbol) {
    if (environment_->IsSystemFunctionName(symbol.GetName())) reserved.insert(symbol.GetName().ToUtf8());
  });
  ASSERT_GT(reserved.size(), 200u);
  const std::set<std::string> listed = ListedNames();
  std::string missing, extra;
  for (const std::string& name : reserved)
    if (!listed.contains(name)) missing += " " + name;
  for (const std::string& name : listed)
    if (!reserved.contains(name)) extra += " " + name;
  EXPECT_EQ(missing, "") << "docs/macros.md does not list these reserved names";
  EXPECT_EQ(extra, "") << "docs/macros.md lists names the language does not keep";
}

}  // namespace
