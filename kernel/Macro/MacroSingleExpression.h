#pragma once
// Texts that other areas paste into generated macro source as an expression (stored plan parameter
// expressions): accepted only when the macro parser reads them as exactly one expression.

#include "Runtime/KString.h"

// True when `text` parses as exactly one expression where it will stand, between "return" and ";" of a
// generated function: nothing before or after it, no comment that would swallow the ";", no include
// directive and no character that is no token. Nothing is declared anywhere; no message is written.
bool IsSingleMacroExpression(const CString& text);
