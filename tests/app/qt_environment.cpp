// One QApplication for the whole test program, on the offscreen platform unless the caller
// chose another.

#include <gtest/gtest.h>

#include <QApplication>

#include "app/translations.h"
#include "app/ui_font.h"

namespace {

class QtEnvironment : public testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = new QApplication(m_argc, m_argv);
        tandorel::app::installUiFont();
        tandorel::app::installChineseTranslations(*m_app);
    }
    void TearDown() override {
        delete m_app;
        m_app = nullptr;
    }

private:
    int m_argc = 1;
    char m_name[9] = "test_app";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_app = nullptr;
};

const testing::Environment* const kQt = testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
