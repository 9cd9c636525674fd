// ICU: text conversion (GB18030 files, code pages of old workbooks), character
// properties, case mapping and the Chinese collation of sorting.
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include "lazy_libs/forward.h"

namespace {

constinit tandorel::lazy_libs::SharedLibrary icuuc{TANDOREL_SONAME_ICUUC, "文字编码转换"};
// Collation lives in the second library, which opens the first itself.
constinit tandorel::lazy_libs::SharedLibrary icui18n{TANDOREL_SONAME_ICUI18N, "按拼音排序"};

}  // namespace

TANDOREL_FORWARD(icuuc, u_charType, 1)
TANDOREL_FORWARD(icuuc, u_errorName, 1)
TANDOREL_FORWARD(icuuc, u_getIntPropertyValue, 2)
TANDOREL_FORWARD(icuuc, u_iscntrl, 1)
TANDOREL_FORWARD(icuuc, u_toupper, 1)
TANDOREL_FORWARD(icuuc, u_strFromUTF8WithSub, 8)
TANDOREL_FORWARD(icuuc, u_strToUTF8WithSub, 8)
TANDOREL_FORWARD(icuuc, u_strToUpper, 6)
TANDOREL_FORWARD(icuuc, u_strFoldCase, 6)
TANDOREL_FORWARD(icuuc, ucnv_open, 2)
TANDOREL_FORWARD(icuuc, ucnv_close, 1)
TANDOREL_FORWARD(icuuc, ucnv_convertEx, 13)
TANDOREL_FORWARD(icuuc, ucnv_fromUChars, 6)
TANDOREL_FORWARD(icuuc, ucnv_toUChars, 6)
TANDOREL_FORWARD(icuuc, ucnv_setToUCallBack, 6)
TANDOREL_FORWARD(icuuc, ucnv_getDefaultName, 0)
TANDOREL_FORWARD(icuuc, ucnv_getMaxCharSize, 1)
TANDOREL_FORWARD(icuuc, UCNV_TO_U_CALLBACK_STOP, 6)

TANDOREL_FORWARD(icui18n, ucol_open, 2)
TANDOREL_FORWARD(icui18n, ucol_close, 1)
TANDOREL_FORWARD(icui18n, ucol_setStrength, 2)
TANDOREL_FORWARD(icui18n, ucol_setReorderCodes, 4)
TANDOREL_FORWARD(icui18n, ucol_getSortKey, 5)
