// libzip: reading .xlsx packages, patching them, and packing a store's results.
#include <zip.h>

#include "lazy_libs/forward.h"

namespace {

// The library object that every libzip forwarder shares. constinit builds it before any dynamic
// initialization, and its mutex and atomic handle let the first call from any thread open the
// library once. A failed open throws LibraryUnavailable with the use text, and the next call tries
// again.
constinit tandorel::lazy_libs::SharedLibrary libzip{TANDOREL_SONAME_LIBZIP,
                                                    "读写 .xlsx 文件和打包"};

}  // namespace

// Every libzip function the program calls needs a line here, with the arity of its declaration in
// zip.h. A wrong arity fails to compile and a missing line fails to link. A symbol the installed
// library lacks fails only when its own forwarder is first called.
TANDOREL_FORWARD(libzip, zip_open, 3)
TANDOREL_FORWARD(libzip, zip_open_from_source, 3)
TANDOREL_FORWARD(libzip, zip_close, 1)
TANDOREL_FORWARD(libzip, zip_discard, 1)
TANDOREL_FORWARD(libzip, zip_delete, 2)
TANDOREL_FORWARD(libzip, zip_get_error, 1)
TANDOREL_FORWARD(libzip, zip_get_name, 3)
TANDOREL_FORWARD(libzip, zip_get_num_entries, 2)
TANDOREL_FORWARD(libzip, zip_name_locate, 3)
TANDOREL_FORWARD(libzip, zip_strerror, 1)
TANDOREL_FORWARD(libzip, zip_stat_init, 1)
TANDOREL_FORWARD(libzip, zip_stat_index, 4)
TANDOREL_FORWARD(libzip, zip_fopen_index, 3)
TANDOREL_FORWARD(libzip, zip_fread, 3)
TANDOREL_FORWARD(libzip, zip_fclose, 1)
TANDOREL_FORWARD(libzip, zip_file_add, 4)
TANDOREL_FORWARD(libzip, zip_file_get_error, 1)
TANDOREL_FORWARD(libzip, zip_set_file_compression, 4)
TANDOREL_FORWARD(libzip, zip_source_buffer, 4)
TANDOREL_FORWARD(libzip, zip_source_buffer_create, 4)
TANDOREL_FORWARD(libzip, zip_source_file_create, 4)
TANDOREL_FORWARD(libzip, zip_source_free, 1)
TANDOREL_FORWARD(libzip, zip_source_function_create, 3)
TANDOREL_FORWARD(libzip, zip_source_keep, 1)
TANDOREL_FORWARD(libzip, zip_source_open, 1)
TANDOREL_FORWARD(libzip, zip_source_read, 3)
TANDOREL_FORWARD(libzip, zip_source_close, 1)
TANDOREL_FORWARD(libzip, zip_error_init, 1)
TANDOREL_FORWARD(libzip, zip_error_init_with_code, 2)
TANDOREL_FORWARD(libzip, zip_error_fini, 1)
TANDOREL_FORWARD(libzip, zip_error_code_zip, 1)
TANDOREL_FORWARD(libzip, zip_error_code_system, 1)
TANDOREL_FORWARD(libzip, zip_error_system_type, 1)
TANDOREL_FORWARD(libzip, zip_error_strerror, 1)
TANDOREL_FORWARD(libzip, zip_register_cancel_callback_with_state, 4)
TANDOREL_FORWARD(libzip, zip_register_progress_callback_with_state, 5)
