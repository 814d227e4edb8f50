// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The whole-text number reader lives in the platform layer, where the study library below the
// batch driver reaches it too; this name is kept for the driver's sources.
#include "platform/WholeNumber.h"
