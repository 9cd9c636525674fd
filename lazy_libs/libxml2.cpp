// libxml2: its HTML parser reads the web-page tables that exporters save as .xls.
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include "lazy_libs/forward.h"

namespace {

constinit tandorel::lazy_libs::SharedLibrary libxml2{TANDOREL_SONAME_LIBXML2, "读取网页形式的表格"};

}  // namespace

TANDOREL_FORWARD(libxml2, htmlCreatePushParserCtxt, 6)
TANDOREL_FORWARD(libxml2, htmlCtxtUseOptions, 2)
TANDOREL_FORWARD(libxml2, htmlParseChunk, 4)
TANDOREL_FORWARD(libxml2, htmlFreeParserCtxt, 1)
TANDOREL_FORWARD(libxml2, xmlStopParser, 1)
