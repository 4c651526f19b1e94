// main() of the GUI test programs: one QApplication for all tests.
#include "platform/ui/msgbox.h"

#include <QApplication>

#include <cstdio>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A modal box would wait forever offscreen: tests that expect one install
    // their own hook; any other is printed and answered with Cancel.
    SetMessageBoxHook([](const CString& text, unsigned) {
        std::fprintf(stderr, "message box: %s\n", text.GetString());
        return IDCANCEL;
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
