#pragma once
// A shared library opened by the dynamic loader on first use instead of at process start.
//
// The command-line tool starts for every scripted step; most commands never touch ICU,
// libzip, expat, libxml2 or libxlsxwriter, yet mapping and relocating them (and what they
// pull in: libcrypto, ICU's data) took most of its start-up and a sizeable part of the
// memory of an .xls read. The forwarders beside this file stand in for those libraries'
// functions under their own names and open the library when one is first called.

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>

namespace tandorel::lazy_libs {

// A library (or one of its functions) that the loader cannot give us: not installed,
// damaged, or an older version. The text is shown to the user as the failure's reason.
class LibraryUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Only Linux opens the libraries late; elsewhere they are linked (and std::mutex has no
// constant constructor under mingw-w64's threads).
#ifndef _WIN32
class SharedLibrary {
public:
    // `soname`: the name the loader knows the library by, taken from the library we link
    // against at build time. `use`: what the program needs it for, said in the error.
    constexpr SharedLibrary(const char* soname, const char* use) : m_soname(soname), m_use(use) {}
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    const char* soname() const { return m_soname; }

    // Opens the library on the first call; throws LibraryUnavailable when it cannot be
    // opened or lacks `name`. A failed open is tried again on the next call.
    void* symbol(const char* name);

    template <class Fn>
    Fn function(const char* name) {
        return reinterpret_cast<Fn>(symbol(name));
    }

private:
    void* handle();

    const char* m_soname;
    const char* m_use;
    std::atomic<void*> m_handle{nullptr};
    std::mutex m_mutex;
};
#endif

}  // namespace tandorel::lazy_libs
