/*
 * Splits a check at each "&&", words every part by regular expression and joins the phrases with "
 * and "; one part that fits no pattern gives back the whole expression unchanged.
 */
#include "PlanFramework/ValidationText.h"

#include <regex>
#include <string>

namespace {

// One bound: a number or a parameter, as the declarations write them.
const std::string kBound = R"(\s*(-?[0-9.]+|[A-Za-z_][A-Za-z0-9_]*\(\))\s*)";

std::string OneCheck(const std::string& check) {
  static const std::string kChecked = R"(\(\s*[A-Za-z_][A-Za-z0-9_]*\(\)\s*,)";
  // kChecked captures nothing and kBound captures once, so the bound is group 4 here but groups 2
  // and 3 in the range pattern.
  static const std::regex one(R"(\s*DDV_(Min|Max)(Distance|Real|Int)(Ex)?)" + kChecked + kBound + R"(\)\s*)");
  static const std::regex both(R"(\s*DDV_MinMax(Distance|Real|Int))" + kChecked + kBound + "," + kBound + R"(\)\s*)");
  std::smatch m;
  if (std::regex_match(check, m, both)) return m[2].str() + " to " + m[3].str();
  if (!std::regex_match(check, m, one)) return {};
  const bool minimum = m[1] == "Min", strict = m[3].matched;
  if (minimum) return strict ? "more than " + m[4].str() : m[4].str() + " or more";
  return strict ? "less than " + m[4].str() : m[4].str() + " or less";
}

}  // namespace

CString AllowedValuesText(const CString& validationExpression) {
  const std::string expression = validationExpression.ToUtf8();
  std::string text;
  for (std::size_t from = 0;;) {
    const std::size_t to = expression.find("&&", from);
    const std::string part = OneCheck(expression.substr(from, to == std::string::npos ? std::string::npos : to - from));
    // An empty expression also ends here. "DDV_MinInt(A(), 1) && DDV_MaxIntEx(A(), 9)" passes
    // twice and gives "1 or more and less than 9".
    if (part.empty()) return validationExpression;
    text += (text.empty() ? "" : " and ") + part;
    if (to == std::string::npos) break;
    from = to + 2;
  }
  return CString::FromUtf8(text);
}
