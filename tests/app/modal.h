#pragma once
// Boxes shown with exec() block the test; these look at the next one once it is up and
// answer it, from inside its own event loop.

#include <QApplication>
#include <QTimer>
#include <functional>

namespace tandorel::test {

// Calls `handle` with the active modal widget as soon as there is one.
inline void onNextModal(std::function<void(QWidget*)> handle, int triesLeft = 200) {
    QTimer::singleShot(5, [handle = std::move(handle), triesLeft]() mutable {
        if (QWidget* w = QApplication::activeModalWidget()) {
            handle(w);
            // A failed check must not leave the test waiting on an open box.
            if (w->isVisible()) w->close();
        } else if (triesLeft > 0) {
            onNextModal(std::move(handle), triesLeft - 1);
        }
    });
}

}  // namespace tandorel::test
