// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text-item filters: CSV, plain text, RTF (also saved as .doc) and Excel.
#include "export/text/AbstractExportFilter.h"
#include "export/text/AsciiFilter.h"
#include "export/text/CsvFilter.h"
#include "export/text/RtfFilter.h"
#include "export/text/XlsFilter.h"
