#pragma once
// Reads every table of a workbook the way a query would; the provider's own refusals are the
// expected outcome of most inputs, anything else is a finding.
#include "platform/rtl/SysUtils.h"
#include "platform/sheet/SheetTables.h"

inline void ReadAllTables(TWorkbookReader &reader)
{
    for (const TSheetTable &table : WorkbookTables(reader)) {
        try {
            ReadTable(reader, table, true);
        } catch (const Exception &) {
        }
    }
}
