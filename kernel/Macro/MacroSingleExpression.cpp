#include "Macro/MacroSingleExpression.h"

#include <string_view>
#include <unordered_map>

#include "Macro/MacroEnvironment.h"
#include "Runtime/KStringBytes.h"
#include "Macro/MacroParser.h"
#include "Macro/MacroScanner.h"
#include "Runtime/KernelSettings.h"

namespace {

// A string scanner that notes what the plain one passes over in silence.
class CExpressionTextScanner final : public CMacroStringScanner {
public:
  using CMacroStringScanner::CMacroStringScanner;
  bool OpenInclude(std::string_view) override {
    sawStrayInput_ = true;
    return false;
  }
  void UnmatchedChar(int) override { sawStrayInput_ = true; }
  bool SawStrayInput() const { return sawStrayInput_; }

private:
  bool sawStrayInput_ = false;
};

// A thread's answers so far: every plan asks it of each text of its parameter table (mostly the same defaults)
// whenever an evaluator compiles the table, and the answer depends on the text and the token buffer alone.
constexpr std::size_t kKnownTexts = 4096;

bool ParsesAsOneExpression(const CString& text, int tokenBufferSize) {
  // No environment: identifiers resolve into a private scope, so the check declares nothing.
  CExpressionTextScanner scanner(tokenBufferSize);
  scanner.SetText(ToUtf8KeepingBytes(text) + ";");
  CMacroParser parser(CMacroEnvironment::kTextParserDepth);
  return parser.ParseSingleExpression(&scanner, ';') == 0 && !scanner.SawStrayInput();
}

}  // namespace

bool IsSingleMacroExpression(const CString& text) {
  thread_local std::unordered_map<CString, bool> known;
  thread_local int knownBufferSize = 0;
  const int tokenBufferSize = KernelSettings::Get().GetTokenBufferSize();
  if (tokenBufferSize != knownBufferSize || known.size() >= kKnownTexts) {
    known.clear();
    knownBufferSize = tokenBufferSize;
  }
  if (const auto found = known.find(text); found != known.end()) return found->second;
  const bool single = ParsesAsOneExpression(text, tokenBufferSize);
  known.emplace(text, single);
  return single;
}
