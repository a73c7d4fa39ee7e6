#pragma once
// The post-processor macro functions, registered with the macro language's system functions.

#include "Database/Lists.h"
#include "Runtime/KString.h"

// The extension of a post's first document type: the filter after the first line break, from after its '*'
// to before the first ';' or line break ("\nNC files\n*.nc;*.tap" gives ".nc").
CString DefaultTapeFileExtension(const StringList& docTypes);

void RegisterPostNatives();
