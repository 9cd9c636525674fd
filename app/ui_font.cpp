/*
 * Makes the design face the application font and registers Simplified-Chinese faces to stand in
 * for it, in order of preference.
 */
#include "app/ui_font.h"

#include <QApplication>
#include <QStringList>

namespace tandorel::app {

namespace {

const QStringList& simplifiedChineseFaces() {
    static const QStringList faces{
        QStringLiteral("SimSun"),
        QStringLiteral("NSimSun"),
        QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("Source Han Sans SC"),
        QStringLiteral("WenQuanYi Micro Hei"),
        QStringLiteral("Microsoft YaHei"),
    };
    return faces;
}

}  // namespace

void installUiFont() {
    const QString family = QString::fromUtf8(kUiFamily);
    QFont::insertSubstitutions(family, simplifiedChineseFaces());
    // SimSun falls back to the list after its own entry, so it never names itself as a substitute.
    QFont::insertSubstitutions(QStringLiteral("SimSun"), simplifiedChineseFaces().mid(1));
    QApplication::setFont(uiFont());
}

QFont uiFont() {
    QFont f(QString::fromUtf8(kUiFamily), kUiPointSize);
    return f;
}

}  // namespace tandorel::app
