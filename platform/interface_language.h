#pragma once

class QCoreApplication;

namespace platform {

// The interface is Chinese whatever the system language: Qt's own texts (standard buttons,
// the edit boxes' menus, the browser's menus) come from Qt's Chinese translations, and the
// default locale, which the browser engine takes for its pages and its Accept-Language, is
// zh_CN. Call it once after the application object exists and before any browser is made.
// A missing translation file is logged; the program then shows Qt's English texts.
void useChineseInterface(QCoreApplication& app);

} // namespace platform
