#!/usr/bin/python3
"""Writes the sample workbook of the load, as .xls and .xlsx, under $ZORBIX_HOME/Muestras.

Rows of the demo company 1: employees 1001, 1003 and 1004 have an active contract, 1002 has only an
inactive one, so its row is rejected. Column 1 is the identification, the middle columns one service
each (some cells empty), the last column the row's total.
"""
import os
import sys

import openpyxl
import xlwt

HEADER = ["COD_EMPL", "ALMUERZO", "CAFETERIA", "PARQUEADERO", "TOTAL"]
ROWS = [
    [1001, 45000, 12500.5, None, 57500.5],
    [1002, 30000, None, 8000, 38000],
    [1003, 52000, 9800, 15000, 76800],
    [1004, None, 4300.25, 15000, 19300.25],
]
SHEET = "Novedades"
BASE_NAME = "CargueNovedadesServicios"


def write_xls(path):
    book = xlwt.Workbook()
    sheet = book.add_sheet(SHEET)
    for c, text in enumerate(HEADER):
        sheet.write(0, c, text)
    for r, row in enumerate(ROWS, start=1):
        for c, value in enumerate(row):
            if value is not None:
                sheet.write(r, c, value)
    book.save(path)


def write_xlsx(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = SHEET
    sheet.append(HEADER)
    for row in ROWS:
        sheet.append(row)
    book.save(path)


def main():
    home = os.environ.get("ZORBIX_HOME") or os.path.join(os.path.expanduser("~"), "Zorbix")
    folder = os.path.join(home, "Muestras")
    os.makedirs(folder, exist_ok=True)
    for extension, write in ((".xls", write_xls), (".xlsx", write_xlsx)):
        path = os.path.join(folder, BASE_NAME + extension)
        write(path)
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
