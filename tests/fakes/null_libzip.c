/* A libzip that the loader accepts but that does nothing: each function the program
 * calls returns 0 or NULL, as a damaged or substitute library might. The program must
 * report such a library's failures, never crash on them. */

#define NOTHING(name)  \
    void* name(void);  \
    void* name(void) { return 0; }

/* One NOTHING(function) line for each libzip function the program forwards to. */
#include "null_libzip_functions.h"
