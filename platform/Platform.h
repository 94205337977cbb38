// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The platform layer: fonts, pictures, code pages, regional settings and output files.
#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "platform/Numbers.h"
#include "platform/OutputBatch.h"
#include "platform/OutputFile.h"
#include "platform/OutputSink.h"
#include "platform/Pictures.h"
#include "platform/RegionalSettings.h"
#include "platform/Rounding.h"
#include "platform/TemporaryFiles.h"
