#pragma once
// File names are bytes: a name that is no UTF-8 (a Latin-1 letter in it) keeps each such byte as a lone
// surrogate U+DC80..U+DCFF, which turns back into that byte, so any name reaches its file.

#include <string>
#include <string_view>

#include "Runtime/KString.h"

CString FromUtf8KeepingBytes(std::string_view bytes);
std::string ToUtf8KeepingBytes(const CString& text);
