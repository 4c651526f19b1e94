// The recognition module loaded as the host loads it, and helpers that drive
// its modal parameter dialog from a test.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <vector>

#include "modules/interface/moduleinterface.h"
#include "platform/base/moduleloader.h"

struct TumbrinModule {
    CModuleLibrary lib;
    PFN_Recognizer_Version Version = nullptr;
    PFN_Recognizer_Init Init = nullptr;
    PFN_Recognizer_SetSample SetSample = nullptr;
    PFN_Recognizer_ParaSet ParaSet = nullptr;
    PFN_Recognizer_Train Train = nullptr;
    PFN_Recognizer_Recognize Recognize = nullptr;

    bool Load()
    {
        if (!lib.Load(ORVANE_PROGRAM_DIR, "tumbrin.so")) return false;
        Version = lib.Function<PFN_Recognizer_Version>("Recognizer_Version");
        Init = lib.Function<PFN_Recognizer_Init>("Recognizer_Init");
        SetSample = lib.Function<PFN_Recognizer_SetSample>("Recognizer_SetSample");
        ParaSet = lib.Function<PFN_Recognizer_ParaSet>("Recognizer_ParaSet");
        Train = lib.Function<PFN_Recognizer_Train>("Recognizer_Train");
        Recognize = lib.Function<PFN_Recognizer_Recognize>("Recognizer_Recognize");
        return Version && Init && SetSample && ParaSet && Train && Recognize;
    }
};

inline QApplication* TestApp()
{
    static int argc = 1;
    static char name[] = "tumbrin_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// The controls of the parameter dialog, found by name.
struct ParaDialog {
    QDialog* dlg;
    QCheckBox* kpca() const { return dlg->findChild<QCheckBox*>("kpca"); }
    QComboBox* kernel() const { return dlg->findChild<QComboBox*>("kernel"); }
    QComboBox* components() const { return dlg->findChild<QComboBox*>("components"); }
    QComboBox* measure() const { return dlg->findChild<QComboBox*>("measure"); }
    QLineEdit* edit(const char* name) const { return dlg->findChild<QLineEdit*>(name); }
    QPushButton* button(const char* text) const
    {
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(text)) return b;
        return nullptr;
    }
};

// Calls open(), which runs a modal dialog, and acts on that dialog once it shows.
// act must close it (OK or Cancel).
inline void WithModalDialog(const std::function<void()>& open, const std::function<void(ParaDialog)>& act)
{
    TestApp();
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible()) return;
        timer.stop();
        act(ParaDialog{dlg});
    });
    timer.start();
    open();
}
