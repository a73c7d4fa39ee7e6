#pragma once
// Language abbreviations for localised macro names ("ppGetDocTypesDEU") and files: the three-letter
// abbreviation of the user's locale, then the one of its primary language in its default form.

#include <vector>

#include "Runtime/KString.h"

// The abbreviations to try, most specific first, without repeats; empty when the locale is C or unknown.
// The user's locale comes from LC_ALL, LC_MESSAGES or LANG, as "language_TERRITORY".
std::vector<CString> UserLanguageAbbreviations();
