#pragma once
// The program speaks Chinese to store staff, so Qt's own texts (the standard buttons of
// message and input boxes, context menus of text boxes) must too: 是(Y) / 否(N) / 取消 /
// 确定 instead of Yes / No / Cancel / OK.

class QCoreApplication;

namespace tandorel::app {

// Loads Qt's Simplified-Chinese translations into the application. Returns false when
// none could be found (the boxes then stay in English, which is no reason not to start).
bool installChineseTranslations(QCoreApplication& application);

}  // namespace tandorel::app
