// Umbrella header: every public header of the library.
#pragma once

#include "check.h"
#include "diagnostics.h"
#include "uvector.h"
