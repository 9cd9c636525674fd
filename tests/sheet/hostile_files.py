#!/usr/bin/python3
"""Writes hand-made hostile workbooks into a folder: each one once crashed, hung or
exhausted the reader or the writer. Used by the tests (full size) and to refresh the
fuzz seeds (--small: the same shapes, small enough for the fuzzers' input limit).

usage: hostile_files.py OUTDIR [--small]
"""
import io
import os
import random
import struct
import sys
import zipfile

ENDOFCHAIN = 0xFFFFFFFE
FREESECT = 0xFFFFFFFF
FATSECT = 0xFFFFFFFD
NOSTREAM = 0xFFFFFFFF
MAGIC = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"


def dir_entry(name, kind, child=NOSTREAM, start=ENDOFCHAIN, size=0):
    raw = name.encode("utf-16-le") + b"\0\0" if name else b""
    e = raw.ljust(64, b"\0")
    e += struct.pack("<HBB", len(raw), kind, 1)
    e += struct.pack("<III", NOSTREAM, NOSTREAM, child)
    e += b"\0" * 16 + b"\0" * 4 + b"\0" * 16  # clsid, state bits, times
    e += struct.pack("<IQ", start, size)
    assert len(e) == 128
    return e


def compound_file(stream, name="Workbook", declared_size=None, start=None, version=3):
    """A container holding one stream in ordinary sectors; the directory entry's size and
    start can be set to lie."""
    # Streams under 4096 bytes belong in the mini stream, which this writer leaves out:
    # pad with zeros as Excel pads its own.
    stream = stream.ljust(4096, b"\0")
    shift = 12 if version == 4 else 9
    ss = 1 << shift
    per = ss // 4
    data = stream + b"\0" * (-len(stream) % ss)
    n_data = len(data) // ss
    n_fat = 1
    while (n_data + 1 + n_fat) > n_fat * per:
        n_fat += 1
    assert n_fat <= 109
    dir_sector = n_data
    fat_start = n_data + 1
    fat = []
    for i in range(n_data):
        fat.append(i + 1 if i + 1 < n_data else ENDOFCHAIN)
    fat.append(ENDOFCHAIN)  # directory
    fat += [FATSECT] * n_fat
    fat += [FREESECT] * (n_fat * per - len(fat))
    directory = dir_entry("Root Entry", 5, child=1)
    directory += dir_entry(name, 2,
                           start=0 if start is None else start,
                           size=len(stream) if declared_size is None else declared_size)
    directory += (dir_entry("", 0) * (ss // 128 - 2))
    header = MAGIC + b"\0" * 16
    header += struct.pack("<HHHHH", 0x3E, version, 0xFFFE, shift, 6)
    header += b"\0" * 6
    header += struct.pack("<IIIIIIIII", 0, n_fat, dir_sector, 0, 4096,
                          ENDOFCHAIN, 0, ENDOFCHAIN, 0)
    difat = [fat_start + i for i in range(n_fat)] + [FREESECT] * (109 - n_fat)
    header += struct.pack("<109I", *difat)
    header = header.ljust(ss, b"\0")
    body = data + directory + struct.pack("<%dI" % len(fat), *fat)
    return header + body


def record(code, payload):
    return struct.pack("<HH", code, len(payload)) + payload


def biff8_book(globals_records, sheet_records):
    bof_globals = record(0x0809, struct.pack("<HHHHII", 0x0600, 0x0005, 0, 1997, 0, 6))
    bof_sheet = record(0x0809, struct.pack("<HHHHII", 0x0600, 0x0010, 0, 1997, 0, 6))
    eof = record(0x000A, b"")

    def boundsheet(pos):
        name = b"Sheet1"
        return record(0x0085, struct.pack("<IBBBB", pos, 0, 0, len(name), 0) + name)

    head = bof_globals + b"".join(globals_records)
    pos = len(head) + len(boundsheet(0)) + len(eof)
    return head + boundsheet(pos) + eof + bof_sheet + b"".join(sheet_records) + eof


def sst_in_fragments(count):
    """An SST whose every string (one letter, a to z in turn) sits in a CONTINUE record of
    its own, and a sheet whose A1 and A2 show the first and the last string."""
    strings = [bytes([ord("a") + i % 26]) for i in range(count)]
    def one(s):
        return struct.pack("<HB", len(s), 0) + s
    sst = record(0x00FC, struct.pack("<II", count, count) + one(strings[0]))
    sst += b"".join(record(0x003C, one(s)) for s in strings[1:])
    cells = [record(0x00FD, struct.pack("<HHHI", 0, 0, 15, 0)),
             record(0x00FD, struct.pack("<HHHI", 1, 0, 15, count - 1))]
    return compound_file(biff8_book([sst], cells))


def whole_sheet_merge_xls():
    merge = record(0x00E5, struct.pack("<HHHHH", 1, 0, 65535, 0, 255))
    label = record(0x0204, struct.pack("<HHHHB", 0, 0, 15, 5, 0) + b"title")
    return compound_file(biff8_book([], [label, merge]))


def xlsx(parts):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts:
            z.writestr(name, text)
    return out.getvalue()


CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    '</Types>')
ROOT_RELS = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
    '</Relationships>')
WORKBOOK_RELS = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
    '</Relationships>')
NS = ('xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')


def workbook_xml(sheet_count):
    sheets = "".join('<sheet name="S%d" sheetId="%d" r:id="rId1"/>' % (i + 1, i + 1)
                     for i in range(sheet_count))
    return '<?xml version="1.0" encoding="UTF-8"?><workbook %s><sheets>%s</sheets></workbook>' % (
        NS, sheets)


def sheet_xml(cells="", tail=""):
    return ('<?xml version="1.0" encoding="UTF-8"?><worksheet %s><sheetData>%s</sheetData>%s'
            '</worksheet>' % (NS, cells, tail))


def many_sheets_one_part(count):
    return xlsx([("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
                 ("xl/workbook.xml", workbook_xml(count)),
                 ("xl/_rels/workbook.xml.rels", WORKBOOK_RELS),
                 ("xl/worksheets/sheet1.xml",
                  sheet_xml('<row r="1"><c r="A1" t="inlineStr"><is><t>x</t></is></c></row>'))])


def whole_sheet_merge_xlsx():
    return xlsx([("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
                 ("xl/workbook.xml", workbook_xml(1)),
                 ("xl/_rels/workbook.xml.rels", WORKBOOK_RELS),
                 ("xl/worksheets/sheet1.xml",
                  sheet_xml('<row r="1"><c r="A1" t="inlineStr"><is><t>title</t></is></c></row>',
                            '<mergeCells count="1"><mergeCell ref="A1:XFD1048576"/></mergeCells>'))])


def xmlss(worksheets):
    return ('<?xml version="1.0"?>\n<?mso-application progid="Excel.Sheet"?>\n'
            '<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" '
            'xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">%s</Workbook>'
            % worksheets).encode("utf-8")


STYLES = (
    '<?xml version="1.0" encoding="UTF-8"?><styleSheet %s>'
    '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
    '<fills count="2"><fill><patternFill patternType="none"/></fill>'
    '<fill><patternFill patternType="gray125"/></fill></fills>'
    '<borders count="1"><border/></borders>'
    '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
    '<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
    '<xf numFmtId="49" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
    '</cellXfs></styleSheet>' % NS)


def sheets_package(sheet_parts, strings=None):
    """A package with one part per sheet (and a styles part, and a shared-string part
    when given)."""
    n = len(sheet_parts)
    rels = ''.join('<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/'
                   'officeDocument/2006/relationships/worksheet" Target="worksheets/sheet%d.xml"/>'
                   % (i + 1, i + 1) for i in range(n))
    rels += ('<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/'
             '2006/relationships/styles" Target="styles.xml"/>')
    parts = [("xl/styles.xml", STYLES)]
    if strings is not None:
        rels += ('<Relationship Id="rIdT" Type="http://schemas.openxmlformats.org/officeDocument/'
                 '2006/relationships/sharedStrings" Target="sharedStrings.xml"/>')
        parts.append(("xl/sharedStrings.xml", strings))
    sheets = "".join('<sheet name="S%d" sheetId="%d" r:id="rId%d"/>' % (i + 1, i + 1, i + 1)
                     for i in range(n))
    workbook = ('<?xml version="1.0" encoding="UTF-8"?><workbook %s><sheets>%s</sheets>'
                '</workbook>' % (NS, sheets))
    return xlsx([("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
                 ("xl/workbook.xml", workbook),
                 ("xl/_rels/workbook.xml.rels",
                  '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
                  'openxmlformats.org/package/2006/relationships">%s</Relationships>' % rels)]
                + parts + [("xl/worksheets/sheet%d.xml" % (i + 1), x)
                           for i, x in enumerate(sheet_parts)])


def claim_compressed_size(package, part, factor):
    """The package with `part`'s compressed size, in its local header and in the central
    directory, claimed `factor` times larger than it is."""
    data = bytearray(package)
    name = part.encode()
    for sig, size_at, name_len_at, name_at in ((b"PK\x03\x04", 18, 26, 30),
                                                 (b"PK\x01\x02", 20, 28, 46)):
        pos = data.find(sig)
        while pos >= 0:
            n = struct.unpack_from("<H", data, pos + name_len_at)[0]
            if bytes(data[pos + name_at:pos + name_at + n]) == name:
                size = struct.unpack_from("<I", data, pos + size_at)[0]
                struct.pack_into("<I", data, pos + size_at, size * factor)
            pos = data.find(sig, pos + 4)
    return bytes(data)


def varied(forms, count):
    """`count` items, each one of `forms` chosen at random (the same every run): content
    that compresses as a real honest file does, well within the zip guard's ratio."""
    rng = random.Random(1)
    return "".join(forms[rng.getrandbits(1)] for _ in range(count))


def blank_rows(count):
    """Rows of 16,384 empty cells that carry a style each."""
    return "".join("<row>%s</row>" % varied(('<c s="1"/>', '<c s="1" />'), 16384)
                   for _ in range(count))


def main():
    out = sys.argv[1]
    small = "--small" in sys.argv[2:]
    os.makedirs(out, exist_ok=True)
    stream = biff8_book([], [])
    files = {
        # A version-4 container whose stream claims nearly 2^64 bytes: at end-of-chain
        # and at a real sector.
        "ole_size_2p64_end_of_chain.xls":
            compound_file(stream, declared_size=0xFFFFFFFFFFFFFF00, start=ENDOFCHAIN, version=4),
        "ole_size_2p64_valid_start.xls":
            compound_file(stream, declared_size=0xFFFFFFFFFFFFFF00, start=0, version=4),
        "sst_one_string_per_continue.xls": sst_in_fragments(3000 if small else 600000),
        "merge_whole_sheet.xls": whole_sheet_merge_xls(),
        "many_sheets_one_part.xlsx": many_sheets_one_part(5000 if small else 100000),
        "merge_whole_sheet.xlsx": whole_sheet_merge_xlsx(),
        "one_byte_d0.xls": b"\xD0",
        "cfb_header_cut.xls": MAGIC[:5],
        "cfb_header_cut_after_magic.xls": MAGIC + b"\0" * 100,
    }
    # Newer readers: each shape once cost seconds to minutes or gigabytes.
    n = 300 if small else 3000
    files.update({
        "xmlss_4096_sheets_one_name.xls": xmlss(
            '<Worksheet ss:Name="Sheet"><Table><Row><Cell><Data ss:Type="String">x</Data>'
            '</Cell></Row></Table></Worksheet>' * (300 if small else 4096)),
        "xmlss_too_many_sheets.xls": xmlss('<Worksheet ss:Name="S"/>' * 4097),
        "xmlss_whole_row_spans.xls": xmlss(
            '<Worksheet ss:Name="S"><Table><Column ss:Span="16383" ss:Width="30"/></Table>'
            '</Worksheet>' * n),
        "xmlss_overlapping_spans.xls": xmlss(
            '<Worksheet ss:Name="S"><Table>%s</Table></Worksheet>' % "".join(
                '<Column ss:Index="%d" ss:Span="%d" ss:Width="%d"/>'
                % (1 + i * 7919 % 16384, 16383 - i * 7919 % 16384, 10 + i % 50)
                for i in range(3000 if small else 100000))),
        "xlsx_col_ranges_many_sheets.xlsx": sheets_package(
            [sheet_xml().replace("<sheetData>", '<cols><col min="1" max="16384" width="20" '
                                 'customWidth="1"/></cols><sheetData>')] * (300 if small else 4000)),
        "xlsx_claimed_size_x300.xlsx": claim_compressed_size(
            sheets_package([sheet_xml(" " * ((200000 if small else 50 << 20)))]),
            "xl/worksheets/sheet1.xml", 300),
        "xlsx_styled_blank_cells.xlsx": sheets_package(
            [sheet_xml(blank_rows(20 if small else 200) + '<row><c><v>7</v></c></row>')] * 2),
        "xlsx_duplicate_cells_one_row.xlsx": sheets_package(
            [sheet_xml('<row r="1">%s<c r="A1"><v>7</v></c></row>'
                       % varied(('<c r="A1"><v>1</v></c>', '<c r="A1"><v>2</v></c>'),
                                20000 if small else 2000000))]),
        "xlsx_many_empty_shared_strings.xlsx": sheets_package(
            [sheet_xml('<row r="1"><c r="A1" t="s"><v>0</v></c></row>')],
            strings='<?xml version="1.0" encoding="UTF-8"?><sst %s>%s</sst>'
            % (NS, varied(("<si/>", "<si />"), 20000 if small else 9000000))),
        "csv_one_line_of_commas.csv": b"a" + b"," * (20000 if small else 20 << 20),
        "csv_huge_field.csv": b"a,b\r\n" + b"x" * (100000 if small else 30 << 20) + b",c\r\n",
        "csv_unclosed_quote.csv": b'a,"' + b"y" * (100000 if small else 30 << 20),
        "html_busy_columns.html": (
            '<html><body><table><tr>%s<td colspan="383" rowspan="%d">b</td></tr>%s</table>'
            '</body></html>' % ('<td colspan="1000" rowspan="%d">a</td>' % (300 if small else 65534)
                                * 16, 300 if small else 65534,
                                '<tr><td>x</td></tr>' * (299 if small else 65533))).encode(),
    })
    for charset in ("utf-16", "utf-32", "ibm-37", "BOCU-1"):
        files["html_meta_%s.html" % charset.lower()] = (
            '<html><head><meta http-equiv="Content-Type" content="text/html; charset=%s">'
            '</head><body><table><tr><td>条码</td><td>6901234567890</td></tr></table>'
            '</body></html>' % charset).encode("utf-8")
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


if __name__ == "__main__":
    main()
