#!/usr/bin/python3
"""Peers of the sheet benchmark: python3 peers.py make-xls PATH ROWS | openpyxl PATH | xlrd PATH.
make-xls writes the benchmark workbook with xlwt, as many sheets as the format's row limit needs;
the readers print the seconds they took to read every cell as text and as number."""
import sys
import time

COLUMNS = 12
XLS_ROWS_PER_SHEET = 65535


def cell(row, col):
    """Numbers in the first half of the columns, numeric text in the other half."""
    if col < COLUMNS // 2:
        return row * 0.25 + col
    return "%d.%02d" % (row + col, row % 100)


def make_xls(path, rows):
    import xlwt
    wb = xlwt.Workbook()
    sheet_number, written = 0, 0
    while written < rows:
        sheet_number += 1
        ws = wb.add_sheet("Datos%d" % sheet_number)
        for c in range(COLUMNS):
            ws.write(0, c, "C%d" % (c + 1))
        count = min(XLS_ROWS_PER_SHEET, rows - written)
        for r in range(count):
            row = ws.row(r + 1)
            for c in range(COLUMNS):
                row.write(c, cell(written + r, c))
            if r % 5000 == 0:
                ws.flush_row_data()
        written += count
    wb.save(path)


def touch(value):
    text = str(value)
    try:
        number = float(value)
    except (TypeError, ValueError):
        number = 0.0
    return len(text) + number


def read_openpyxl(path):
    import openpyxl
    start = time.perf_counter()
    wb = openpyxl.load_workbook(path, read_only=True, data_only=True)
    total = 0.0
    for ws in wb.worksheets:
        for row in ws.iter_rows(min_row=2, values_only=True):
            for value in row:
                total += touch(value)
    wb.close()
    return time.perf_counter() - start


def read_xlrd(path):
    import xlrd
    start = time.perf_counter()
    wb = xlrd.open_workbook(path)
    total = 0.0
    for ws in wb.sheets():
        for r in range(1, ws.nrows):
            for value in ws.row_values(r):
                total += touch(value)
    return time.perf_counter() - start


if __name__ == "__main__":
    command, path = sys.argv[1], sys.argv[2]
    if command == "make-xls":
        make_xls(path, int(sys.argv[3]))
    else:
        print("%.6f" % {"openpyxl": read_openpyxl, "xlrd": read_xlrd}[command](path))
