#pragma once
// Message and input boxes drawn by Qt. Without a parent of its own a box is centred on the
// active window, which is the tool window whose step asks.

#include <QPointer>
#include <QWidget>

#include "frame/ports.h"

namespace tandorel::app {

class QtDialogs : public frame::Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}

    frame::BoxAnswer message(const frame::MessageBox& box) override;
    std::optional<std::string> input(const frame::InputBox& box) override;

private:
    QWidget* parentWidget() const;

    QPointer<QWidget> m_parent;
};

// Texts of the boxes separate their lines with CR LF; Qt wants a bare LF.
QString toDisplayText(const std::string& text);

}  // namespace tandorel::app
