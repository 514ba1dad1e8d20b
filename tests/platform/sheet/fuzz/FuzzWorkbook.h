#pragma once
// Reads every row of every table of a workbook the way a query would; the provider's own refusals
// are the expected outcome of most inputs, anything else is a finding.
#include "platform/rtl/SysUtils.h"
#include "platform/sheet/SheetTables.h"

inline void ReadAllTables(TWorkbookReader &reader)
{
    for (const TSheetTable &table : WorkbookTables(reader)) {
        try {
            TTableRows rows(reader, table, true);
            for (int r = 0; r < rows.RowCount(); ++r)
                rows.Row(r);
        } catch (const Exception &) {
        }
    }
}
