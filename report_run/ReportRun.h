// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report layer: reports, bands, controls, the printer object, the filter base and its list.
#include "report_run/Controls.h"
#include "report_run/ExportFilter.h"
#include "report_run/Printer.h"
#include "report_run/Report.h"
#include "report_run/TextLayout.h"
#include "report_run/TraceFilter.h"
#include "report_run/Types.h"
