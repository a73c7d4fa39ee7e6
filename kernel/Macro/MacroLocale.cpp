/*
 * Turns the user's locale from the environment into three-letter language abbreviations. The
 * locale text is cut down to language and territory, looked up in a fixed table, and then looked
 * up again by language alone. A locale that the table lacks can still yield its language's entry.
 */
#include "Macro/MacroLocale.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct LocaleName {
  std::string_view locale;  // "de_AT", or a bare language for its default form
  const char16_t* abbreviation;
};

// The abbreviations that Windows gives these locales; bare languages name the default sublanguage.
constexpr LocaleName kLocales[] = {
    {"en_US", u"ENU"}, {"en_GB", u"ENG"}, {"en_AU", u"ENA"}, {"en_CA", u"ENC"}, {"en_NZ", u"ENZ"}, {"en_IE", u"ENI"},
    {"en_ZA", u"ENS"}, {"de_DE", u"DEU"}, {"de_AT", u"DEA"}, {"de_CH", u"DES"}, {"de_LU", u"DEL"}, {"de_LI", u"DEC"},
    {"fr_FR", u"FRA"}, {"fr_BE", u"FRB"}, {"fr_CA", u"FRC"}, {"fr_CH", u"FRS"}, {"fr_LU", u"FRL"}, {"it_IT", u"ITA"},
    {"it_CH", u"ITS"}, {"es_ES", u"ESN"}, {"es_MX", u"ESM"}, {"nl_NL", u"NLD"}, {"nl_BE", u"NLB"}, {"pt_BR", u"PTB"},
    {"pt_PT", u"PTG"}, {"sv_SE", u"SVE"}, {"da_DK", u"DAN"}, {"nb_NO", u"NOR"}, {"fi_FI", u"FIN"}, {"pl_PL", u"PLK"},
    {"cs_CZ", u"CSY"}, {"hu_HU", u"HUN"}, {"ru_RU", u"RUS"}, {"tr_TR", u"TRK"}, {"ja_JP", u"JPN"}, {"ko_KR", u"KOR"},
    {"zh_CN", u"CHS"}, {"zh_TW", u"CHT"}, {"el_GR", u"ELL"}, {"en", u"ENU"}, {"de", u"DEU"}, {"fr", u"FRA"},
    {"it", u"ITA"}, {"es", u"ESP"}, {"nl", u"NLD"}, {"pt", u"PTB"}, {"sv", u"SVE"}, {"da", u"DAN"}, {"nb", u"NOR"},
    {"fi", u"FIN"}, {"pl", u"PLK"}, {"cs", u"CSY"}, {"hu", u"HUN"}, {"ru", u"RUS"}, {"tr", u"TRK"}, {"ja", u"JPN"},
    {"ko", u"KOR"}, {"zh", u"CHT"}, {"el", u"ELL"}};

// The match is exact and case-sensitive; null means the table has no such entry.
const char16_t* Lookup(std::string_view locale) {
  for (const auto& entry : kLocales)
    if (entry.locale == locale) return entry.abbreviation;
  return nullptr;
}

std::string UserLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first variable that is set and not empty decides, even if its value is C; an empty one
    // counts as unset.
    if (value && *value) return value;
  }
  return {};
}

}  // namespace

std::vector<CString> UserLanguageAbbreviations() {
  std::string locale = UserLocale();
  // Drops the encoding and modifier: "de_AT.UTF-8@euro" becomes "de_AT", whose language is "de",
  // and the result is DEA, DEU.
  locale = locale.substr(0, locale.find_first_of(".@"));
  const std::string language = locale.substr(0, locale.find('_'));
  std::vector<CString> names;
  if (language.empty() || language == "C" || language == "POSIX") return names;
  if (const char16_t* specific = Lookup(locale)) names.emplace_back(specific);
  // The language form is skipped when it repeats the first name: "en_US" gives ENU once, while
  // "es_ES" gives ESN and then ESP.
  if (const char16_t* primary = Lookup(language))
    if (names.empty() || !(names.front() == primary)) names.emplace_back(primary);
  return names;
}
