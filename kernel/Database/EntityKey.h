#pragma once
// The key type sits with the typed references, which need it below the database.

#include "Templates/EntityKey.h"
