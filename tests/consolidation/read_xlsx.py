#!/usr/bin/python3
"""Prints what a workbook holds, read by openpyxl (which shares no code with the writer).

One line per row: each cell as TYPE:VALUE, with [FORMAT] after numbers and * after bold text;
then the frozen cell, the filter's range and each column's width rounded down.
"""
import sys

import openpyxl


def cell_text(c):
    if c.value is None:
        return "-"
    text = f"{c.data_type}:{c.value!r}"
    if c.data_type == "n":
        text += f"[{c.number_format}]"
    if c.font is not None and c.font.b:
        text += "*"
    return text


book = openpyxl.load_workbook(sys.argv[1])
sheet = book.active
for row in sheet.iter_rows():
    print(" | ".join(cell_text(c) for c in row))
print(f"freeze={sheet.freeze_panes} filter={sheet.auto_filter.ref}")
print("widths=" + " ".join(
    f"{letter}:{int(dim.width)}" for letter, dim in sorted(sheet.column_dimensions.items())))
