// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalogue: the reference tables, their descriptors, the save dialogs' file types, the
// templates kept together for the commands and the sheets of the workbook saves.
#include "catalog/ReferenceTables.h"
#include "catalog/SaveFormats.h"
#include "catalog/TableCatalog.h"
#include "catalog/TableReports.h"
#include "catalog/TableSheet.h"
