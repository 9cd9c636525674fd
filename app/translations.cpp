#include "app/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tandorel::app {

bool installChineseTranslations(QCoreApplication& application) {
    // Beside the program first (a Windows installation carries its own), then Qt's.
    const QString folders[] = {QDir(QCoreApplication::applicationDirPath()).filePath("translations"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    bool loaded = false;
    for (const char* catalog : {"qtbase_zh_CN", "qt_zh_CN"}) {
        for (const QString& folder : folders) {
            auto* translator = new QTranslator(&application);
            if (translator->load(QString::fromLatin1(catalog), folder)) {
                QCoreApplication::installTranslator(translator);
                loaded = true;
                break;
            }
            delete translator;
        }
        if (loaded) break;
    }
    // Number and date widgets follow the same language.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    return loaded;
}

}  // namespace tandorel::app
