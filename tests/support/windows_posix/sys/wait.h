#pragma once
// Stands in for <sys/wait.h> in the Windows test build: support/windows_posix.h has what
// the tests use of it.
