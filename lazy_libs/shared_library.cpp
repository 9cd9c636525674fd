#include "lazy_libs/shared_library.h"

#include <dlfcn.h>

namespace tandorel::lazy_libs {

void* SharedLibrary::handle() {
    if (void* h = m_handle.load(std::memory_order_acquire)) return h;
    std::lock_guard lock(m_mutex);
    if (void* h = m_handle.load(std::memory_order_relaxed)) return h;
    // Every symbol bound now: a library that does not fit shows here, as an error the
    // step can report, and not later as the loader ending the process mid-call.
    void* h = dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* why = dlerror();
        throw LibraryUnavailable(std::string("无法加载程序库 ") + m_soname + "（" + m_use +
                                 "需要它）：" + (why ? why : "未知原因"));
    }
    m_handle.store(h, std::memory_order_release);
    return h;
}

void* SharedLibrary::symbol(const char* name) {
    void* h = handle();
    dlerror();
    void* fn = dlsym(h, name);
    if (!fn)
        throw LibraryUnavailable(std::string("程序库 ") + m_soname + " 缺少函数 " + name +
                                 "（版本不符）");
    return fn;
}

}  // namespace tandorel::lazy_libs
