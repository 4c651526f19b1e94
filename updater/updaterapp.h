// CUpdaterApp: the application object of updater. It reads the settings from
// updater.ini in the program directory and runs the one dialog; the program
// ends when the dialog closes.
#pragma once

#include "updater/updaterdlg.h"

#include "platform/ui/winapp.h"

class CUpdaterApp : public CWinApp {
public:
    CUpdaterApp();

    bool InitInstance() override;

    // BaseAddress and PublicKey of [Update] in updater.ini; the build's values
    // where the file has none.
    UpdaterSettings ReadSettings() const;
};
