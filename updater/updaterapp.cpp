/*
 * Points the profile at updater.ini in the program directory and runs the dialog modally with the
 * settings read from it.
 */
#include "updater/updaterapp.h"

#include "platform/base/appdir.h"

CUpdaterApp::CUpdaterApp() : CWinApp("updater")
{
    SetProfilePath(GetAppDir() + "/updater.ini");
}

UpdaterSettings CUpdaterApp::ReadSettings() const
{
    UpdaterSettings settings;
    settings.baseAddress = GetProfileString("Update", "BaseAddress", ORVANE_UPDATE_BASE_ADDRESS);
    settings.publicKey = GetProfileString("Update", "PublicKey", ORVANE_UPDATE_PUBLIC_KEY);
    // Blanks around the key in the file never reach SetPublicKey.
    settings.publicKey.Trim();
    return settings;
}

bool CUpdaterApp::InitInstance()
{
    CUpdaterDlg dialog(ReadSettings());
    dialog.exec();
    return false;  // the program ends with the dialog
}
