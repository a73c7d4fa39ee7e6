#pragma once
// The control library's sheets, pages and lists now live with the other kernel dialogs.
#include "UI/PropertySheet.h"
