#!/usr/bin/python3
"""Writes small files shaped like real exports of other programs (WPS, non-Excel BIFF5
writers, Chinese text exporters) into a folder. Each holds one habit those programs have
and test files made by Excel-like writers do not. Used by the tests and to refresh the
fuzz seeds.

usage: foreign_exports.py OUTDIR
"""
import os
import runpy
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
hostile = runpy.run_path(os.path.join(HERE, "hostile_files.py"))
compound_file = hostile["compound_file"]
record = hostile["record"]
biff8_book = hostile["biff8_book"]
xlsx = hostile["xlsx"]
sheet_xml = hostile["sheet_xml"]
workbook_xml = hostile["workbook_xml"]
CONTENT_TYPES = hostile["CONTENT_TYPES"]
ROOT_RELS = hostile["ROOT_RELS"]
WORKBOOK_RELS = hostile["WORKBOOK_RELS"]


def one_sheet_xlsx(cells):
    return xlsx([("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
                 ("xl/workbook.xml", workbook_xml(1)),
                 ("xl/_rels/workbook.xml.rels", WORKBOOK_RELS),
                 ("xl/worksheets/sheet1.xml", sheet_xml(cells))])


# WPS writes a stray <v> beside an inline string's <is>; the <v> may come first or last.
INLINE_CELLS = (
    '<row r="1">'
    '<c r="A1" t="inlineStr"><v>3</v><is><t>6901234567890</t></is></c>'
    '<c r="B1" t="inlineStr"><is><t>00123</t></is><v>7</v></c>'
    '<c r="C1" t="inlineStr"><v>5</v><is><r><t>苹果</t></r><r><t>汁</t></r></is></c>'
    '<c r="D1"><v>42</v></c>'
    '</row>')


def biff8_labels(strings):
    """A BIFF8 sheet record list: one LABEL (inline BIFF8 text) per string in column A."""
    out = []
    for row, s in enumerate(strings):
        raw = s.encode("utf-16-le")
        out.append(record(0x0204, struct.pack("<HHHHB", row, 0, 15, len(s), 1) + raw))
    return out


def header_footer_without_flags():
    cells = biff8_labels(["条码", "6901234567890", "苹果汁"])
    # HEADER of two bytes: a zero length and no flags byte. A FOOTER cut short: ten
    # characters announced, three there.
    layout = [record(0x0014, b"\0\0"), record(0x0015, b"\x0a\x00\x00abc")]
    return compound_file(biff8_book([], layout + cells))


def biff5_book(charset, encoding, strings, codepage=None):
    """A BIFF5 workbook ("Book" stream) with fonts of the given charset, no CODEPAGE
    unless given, one sheet named with the first string and LABEL cells with the rest."""
    def text8(s):
        raw = s.encode(encoding)
        return struct.pack("<B", len(raw)) + raw

    def font(name_bytes, cs):
        return record(0x0031, struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, cs, 0)
                      + struct.pack("<B", len(name_bytes)) + name_bytes)

    bof_globals = record(0x0809, struct.pack("<HHHH", 0x0500, 0x0005, 0x096C, 0x07C9))
    bof_sheet = record(0x0809, struct.pack("<HHHH", 0x0500, 0x0010, 0x096C, 0x07C9))
    eof = record(0x000A, b"")
    head = bof_globals
    if codepage:
        head += record(0x0042, struct.pack("<H", codepage))
    # Font 0 in the ANSI charset, as such writers give their Latin default font; the
    # first font naming another charset decides.
    head += font(b"Arial", 0) + font(strings[0].encode(encoding), charset)
    xf = record(0x00E0, struct.pack("<HHHHHHHH", 0, 0, 0xFFF5, 0x20, 0, 0, 0, 0))
    xf_cell = record(0x00E0, struct.pack("<HHHHHHHH", 0, 0, 0x0001, 0x20, 0, 0, 0, 0))
    head += xf * 15 + xf_cell

    def boundsheet(pos):
        return record(0x0085, struct.pack("<IBB", pos, 0, 0) + text8(strings[0]))

    pos = len(head) + len(boundsheet(0)) + len(eof)
    cells = b"".join(record(0x0204, struct.pack("<HHH", row, 0, 15) +
                            struct.pack("<H", len(s.encode(encoding))) + s.encode(encoding))
                     for row, s in enumerate(strings[1:]))
    stream = head + boundsheet(pos) + eof + bof_sheet + cells + eof
    return compound_file(stream, name="Book")


# Chinese exporters write ="..." so that Excel keeps codes as text; quoted CSV fields
# may hold it too, with the quotes doubled.
EQUALS_TSV = ('名称\t条码\t备注\r\n'
              '苹果\t="6901234567890"\t="说""明"""\r\n'
              '梨\t="00123"\t=""\r\n')
EQUALS_CSV = ('名称,条码,备注\r\n'
              '"苹果","=""6901234567890""",="a,b\r\n'
              '梨,="0012",x="3"\r\n')

# Text exports with a byte that does not decode, or in a Western code page.
GBK_STRAY = ('名称\t条码\r\n苹果汁\t6901234567890\r\n'.encode("gbk") + b"\xff" +
             '雪梨\t00123\r\n香蕉\t6900000000001\r\n'.encode("gbk"))
UTF8_STRAY = ('名称,条码\r\n苹果汁,6901234567890\r\n雪梨,'.encode("utf-8") + b"\xff" +
              '00123\r\n香蕉,6900000000001\r\n橙子,6900000000002\r\n'.encode("utf-8"))
CP1252_CSV = 'Name,Ort\r\nMüller,Köln\r\nCafé,Zoë\r\n'.encode("cp1252")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {
        "inline_string_stray_v.xlsx": one_sheet_xlsx(INLINE_CELLS),
        # A comment makes our fast scanner hand the part to expat: the same cells read
        # by the other parser.
        "inline_string_stray_v_expat.xlsx": one_sheet_xlsx("<!-- WPS -->" + INLINE_CELLS),
        "header_footer_without_flags.xls": header_footer_without_flags(),
        "biff5_charset_gbk.xls": biff5_book(134, "gbk", ["商品表", "苹果汁", "雪梨"]),
        "biff5_charset_cyrillic.xls": biff5_book(204, "cp1251", ["Товары", "Молоко"]),
        "biff5_codepage_beats_charset.xls":
            biff5_book(134, "cp1251", ["Товары", "Молоко"], codepage=1251),
        "equals_quoted.tsv.xls": EQUALS_TSV.encode("gbk"),
        "equals_quoted.csv": EQUALS_CSV.encode("utf-8"),
        "gbk_stray_byte.xls": GBK_STRAY,
        "utf8_stray_byte.csv": UTF8_STRAY,
        "cp1252.csv": CP1252_CSV,
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


if __name__ == "__main__":
    main()
