#pragma once
// The catalogue: the reference tables, their descriptors, the save dialogs' file types and the
// templates kept together for the commands.
#include "catalog/ReferenceTables.h"
#include "catalog/SaveFormats.h"
#include "catalog/TableCatalog.h"
#include "catalog/TableReports.h"
