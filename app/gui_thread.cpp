#include "app/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace tandorel::app {

namespace {

// A call waiting for the GUI thread. The calls and their results pass through a standard
// mutex, not through the data of Qt's event: the order stays visible to ThreadSanitizer,
// which does not see inside the (uninstrumented) Qt library.
struct Call {
    const std::function<void()>* fn;
    std::exception_ptr failure;
    bool done = false;
};

std::mutex g_mutex;
std::condition_variable g_done;
std::deque<Call*> g_calls;

}  // namespace

// Runs the waiting calls; lives on the GUI thread.
class GuiCallRunner : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void runWaiting() {
        for (;;) {
            Call* call = nullptr;
            {
                std::lock_guard lock(g_mutex);
                if (g_calls.empty()) return;
                call = g_calls.front();
                g_calls.pop_front();
            }
            std::exception_ptr failure;
            try {
                (*call->fn)();
            } catch (...) {
                // An exception must not cross the event loop: it goes back to the caller.
                failure = std::current_exception();
            }
            {
                std::lock_guard lock(g_mutex);
                // Moved, not copied: the caller alone holds the exception from here on.
                call->failure = std::move(failure);
                call->done = true;
            }
            g_done.notify_all();
        }
    }
};

namespace {

GuiCallRunner* runner() {
    // Made by the first caller, whichever thread that is, and handed to the GUI thread; it
    // lasts as long as the process.
    static GuiCallRunner* instance = [] {
        auto* r = new GuiCallRunner;
        r->moveToThread(QCoreApplication::instance()->thread());
        return r;
    }();
    return instance;
}

}  // namespace

bool onGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

void runOnGuiThread(const std::function<void()>& fn) {
    if (onGuiThread()) {
        fn();
        return;
    }
    Call call{&fn, nullptr, false};
    {
        std::lock_guard lock(g_mutex);
        g_calls.push_back(&call);
    }
    QMetaObject::invokeMethod(runner(), "runWaiting", Qt::QueuedConnection);
    std::unique_lock lock(g_mutex);
    g_done.wait(lock, [&] { return call.done; });
    if (call.failure) std::rethrow_exception(call.failure);
}

}  // namespace tandorel::app

#include "gui_thread.moc"
