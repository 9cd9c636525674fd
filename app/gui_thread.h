#pragma once
// Steps run on a worker thread, but widgets may only be touched on the thread that owns the
// QApplication. A port that needs a widget (a box, a file dialog, a print dialog) runs that
// part through here: on the GUI thread it runs at once; on any other thread it is queued to
// the GUI thread and the caller waits for it to return, so only the worker blocks.

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace tandorel::app {

// Runs `fn` on the GUI thread and returns when it has. An exception thrown by `fn` is
// rethrown in the caller. Needs a running QCoreApplication when called off the GUI thread.
void runOnGuiThread(const std::function<void()>& fn);

// The same for a function with a result.
template <typename F>
auto callOnGuiThread(F&& fn) -> decltype(fn()) {
    using R = decltype(fn());
    if constexpr (std::is_void_v<R>) {
        runOnGuiThread(std::forward<F>(fn));
    } else {
        std::optional<R> result;
        runOnGuiThread([&] { result.emplace(fn()); });
        return std::move(*result);
    }
}

// True on the thread that owns the application (or when there is no application yet).
bool onGuiThread();

}  // namespace tandorel::app
