// libxlsxwriter: writing .xlsx workbooks.
#include <xlsxwriter.h>

#include "lazy_libs/forward.h"

namespace {

// The library is opened on the first call to any forwarder below, so commands that never write
// .xlsx never map libxlsxwriter. If it cannot be loaded, that first call throws
// LibraryUnavailable, whose message names this soname and the use text given here.
constinit tandorel::lazy_libs::SharedLibrary xlsxwriter{TANDOREL_SONAME_XLSXWRITER,
                                                        "写 .xlsx 文件"};

}  // namespace

// Each forwarder takes its parameter and return types from xlsxwriter.h through decltype, so the
// number here only has to match the declaration: two for workbook_new_opt, five for
// worksheet_print_area. The function pointer is kept in a function-local static, so calls after
// the first go straight through it. If the lookup throws, the static stays uninitialized and the
// next call looks again. A new libxlsxwriter call in the writer needs its own line in one of these
// groups.
TANDOREL_FORWARD(xlsxwriter, workbook_new_opt, 2)
TANDOREL_FORWARD(xlsxwriter, workbook_add_worksheet, 2)
TANDOREL_FORWARD(xlsxwriter, workbook_add_format, 1)
TANDOREL_FORWARD(xlsxwriter, workbook_validate_sheet_name, 2)
TANDOREL_FORWARD(xlsxwriter, workbook_close, 1)
TANDOREL_FORWARD(xlsxwriter, lxw_workbook_free, 1)
TANDOREL_FORWARD(xlsxwriter, lxw_format_get_xf_index, 1)

TANDOREL_FORWARD(xlsxwriter, format_set_align, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_bg_color, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_bold, 1)
TANDOREL_FORWARD(xlsxwriter, format_set_bottom, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_bottom_color, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_fg_color, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_font_charset, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_font_color, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_font_name, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_font_size, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_font_scheme, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_font_strikeout, 1)
TANDOREL_FORWARD(xlsxwriter, format_set_hidden, 1)
TANDOREL_FORWARD(xlsxwriter, format_set_indent, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_italic, 1)
TANDOREL_FORWARD(xlsxwriter, format_set_left, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_left_color, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_num_format, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_pattern, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_right, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_right_color, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_rotation, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_shrink, 1)
TANDOREL_FORWARD(xlsxwriter, format_set_text_wrap, 1)
TANDOREL_FORWARD(xlsxwriter, format_set_top, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_top_color, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_underline, 2)
TANDOREL_FORWARD(xlsxwriter, format_set_unlocked, 1)

TANDOREL_FORWARD(xlsxwriter, worksheet_activate, 1)
TANDOREL_FORWARD(xlsxwriter, worksheet_center_horizontally, 1)
TANDOREL_FORWARD(xlsxwriter, worksheet_center_vertically, 1)
TANDOREL_FORWARD(xlsxwriter, worksheet_fit_to_pages, 3)
TANDOREL_FORWARD(xlsxwriter, worksheet_gridlines, 2)
TANDOREL_FORWARD(xlsxwriter, worksheet_print_area, 5)
TANDOREL_FORWARD(xlsxwriter, worksheet_repeat_columns, 3)
TANDOREL_FORWARD(xlsxwriter, worksheet_repeat_rows, 3)
TANDOREL_FORWARD(xlsxwriter, worksheet_set_column_opt, 6)
TANDOREL_FORWARD(xlsxwriter, worksheet_set_default_row, 3)
TANDOREL_FORWARD(xlsxwriter, worksheet_set_footer_opt, 3)
TANDOREL_FORWARD(xlsxwriter, worksheet_set_header_opt, 3)
TANDOREL_FORWARD(xlsxwriter, worksheet_set_landscape, 1)
TANDOREL_FORWARD(xlsxwriter, worksheet_set_margins, 5)
TANDOREL_FORWARD(xlsxwriter, worksheet_set_paper, 2)
TANDOREL_FORWARD(xlsxwriter, worksheet_set_print_scale, 2)
// Cells are written by our own sheet-data writer; these two serve the benchmark that
// writes the same workbook through libxlsxwriter alone.
TANDOREL_FORWARD(xlsxwriter, worksheet_write_number, 5)
TANDOREL_FORWARD(xlsxwriter, worksheet_write_string, 5)
