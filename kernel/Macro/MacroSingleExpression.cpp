#include "Macro/MacroSingleExpression.h"

#include <string_view>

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

}  // namespace

bool IsSingleMacroExpression(const CString& text) {
  // No environment: identifiers resolve into a private scope, so the check declares nothing.
  CExpressionTextScanner scanner(KernelSettings::Get().GetTokenBufferSize());
  scanner.SetText(ToUtf8KeepingBytes(text) + ";");
  CMacroParser parser(CMacroEnvironment::kTextParserDepth);
  return parser.ParseSingleExpression(&scanner, ';') == 0 && !scanner.SawStrayInput();
}
