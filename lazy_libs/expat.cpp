// expat: the XML of .xlsx parts and of Excel 2003 XML workbooks.
#include <expat.h>

#include "lazy_libs/forward.h"

namespace {

// Constant-initialized, so a forwarder called during another file's static initialization still
// finds it. The second argument names the use in the LibraryUnavailable message.
constinit tandorel::lazy_libs::SharedLibrary expat{TANDOREL_SONAME_EXPAT, "读取 .xlsx 和 XML 表格"};

}  // namespace

// Each line defines one expat function. The first call of any of them opens the library, and each
// forwarder looks up its own symbol only once.
TANDOREL_FORWARD(expat, XML_ParserCreate, 1)
TANDOREL_FORWARD(expat, XML_ParserFree, 1)
TANDOREL_FORWARD(expat, XML_SetUserData, 2)
TANDOREL_FORWARD(expat, XML_SetElementHandler, 3)
TANDOREL_FORWARD(expat, XML_SetCharacterDataHandler, 2)
TANDOREL_FORWARD(expat, XML_SetEntityDeclHandler, 2)
TANDOREL_FORWARD(expat, XML_SetStartDoctypeDeclHandler, 2)
TANDOREL_FORWARD(expat, XML_SetParamEntityParsing, 2)
TANDOREL_FORWARD(expat, XML_GetBuffer, 2)
TANDOREL_FORWARD(expat, XML_Parse, 4)
TANDOREL_FORWARD(expat, XML_ParseBuffer, 3)
TANDOREL_FORWARD(expat, XML_StopParser, 2)
TANDOREL_FORWARD(expat, XML_GetErrorCode, 1)
TANDOREL_FORWARD(expat, XML_ErrorString, 1)
TANDOREL_FORWARD(expat, XML_GetCurrentLineNumber, 1)
