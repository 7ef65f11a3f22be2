#!/usr/bin/python3
"""Prints dBase tables in a canonical text form, read with dbfread.

Usage: tablesread.py TABLE.DBF...
       tablesread.py --list FILE      the tables' paths in FILE, one a line (any number of them)

For each table, one item per line:
  table <path as given>
  error <message>            when dbfread refuses the table (nothing else follows)
  field <name> <type> <length> <decimals>
  live <values>              every record not marked deleted, in file order
  deleted <values>           every record marked deleted, in file order
  end
Values are separated by "|": texts and memos as the hex of their bytes without trailing blanks and
NUL bytes ("" for an empty text), numbers as "%.15g", dates as YYYYMMDD, logicals as T or F,
anything dbfread reads as empty, or cannot read at all (a date of zero bytes, a number with a
thousands separator), as null.
Texts are read byte for byte (latin-1), so no code page stands between the file and the output.
"""
import datetime
import decimal
import os
import sys

from dbfread import DBF, FieldParser


class Parser(FieldParser):
    def parse(self, field, data):
        try:
            return super().parse(field, data)
        except ValueError:  # a value dbfread cannot read holds none for it
            return None


def canon(value):
    if value is None:
        return "null"
    if isinstance(value, bool):
        return "T" if value else "F"
    if isinstance(value, (int, float, decimal.Decimal)):
        return "%.15g" % value
    if isinstance(value, (datetime.datetime, datetime.date)):
        return value.strftime("%Y%m%d")
    if isinstance(value, str):
        value = value.encode("latin-1")
    return bytes(value).rstrip(b" \0").hex()


def dump(path):
    out = []
    try:
        # Records as lists of (name, value) in field order: two fields may have one name.
        table = DBF(path, encoding="latin-1", parserclass=Parser, recfactory=list, load=False)
        fields = ["field %s %s %d %d" % (f.name.encode("latin-1").upper().decode("latin-1"), f.type, f.length,
                                         f.decimal_count) for f in table.fields]
        records = ["live " + "|".join(canon(v) for _, v in r) for r in table]
        records += ["deleted " + "|".join(canon(v) for _, v in r) for r in table.deleted]
        out += fields + records
    except Exception as e:  # the table is refused: say why, and go on with the next
        out.append("error " + " ".join(str(e).split()))
    out.append("end")
    # The path as the system names it, the rest byte for byte as the tables hold it.
    return [b"table " + os.fsencode(path)] + [line.encode("latin-1", "replace") for line in out]


def main():
    out = []
    paths = sys.argv[1:]
    if paths[:1] == ["--list"]:
        with open(paths[1], "rb") as f:
            paths = [os.fsdecode(line) for line in f.read().split(b"\n") if line]
    for path in paths:
        out += dump(path)
    sys.stdout.buffer.write(b"\n".join(out) + b"\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
