#pragma once
// The kernel's string table: every user-visible text, looked up by id (messages.tsv beside this file).

#include <span>

#include "Runtime/Ids.h"
#include "Runtime/KString.h"
#include "Runtime/TextFormat.h"

// The text of `id`, or false (and `text` untouched) when the table has no entry for it.
bool LoadResourceString(int id, CString& text);
// The text of `id`, or an empty text.
CString LoadResourceString(int id);
// Entries of any length; kept under the name callers use for long texts.
bool LoadLongResourceString(CString& text, int id);

// The text of `id` formatted with `args`; an id without a text gives message 64 with the id.
CString FormatResourceStringV(int id, std::span<const FormatArg> args);

template <typename... Args>
CString FormatResourceString(int id, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> packed{FormatArg(args)...};
  return FormatResourceStringV(id, packed);
}

CString BoolToText(bool value);
CString IntToString(int value);

// Named rows.
inline CString LoadResourceString(MessageId id) { return LoadResourceString(ToInt(id)); }
// A parameter's name.
inline CString LoadResourceString(ParameterId id) { return LoadResourceString(ToInt(id)); }
inline bool LoadResourceString(MessageId id, CString& text) { return LoadResourceString(ToInt(id), text); }
inline bool LoadLongResourceString(CString& text, MessageId id) { return LoadResourceString(ToInt(id), text); }
template <typename... Args>
CString FormatResourceString(MessageId id, const Args&... args) {
  return FormatResourceString(ToInt(id), args...);
}

// Every id in the table, ascending (for checks and tools).
std::span<const int> ResourceStringIds();
