/*
 * Runs the install command: a Yes/No confirmation, then the file prompt held in
 * g_promptModuleFile, then InstallModule, then one message box with InstallMessage's text. A
 * refusal or a cancelled prompt returns false with no message, while every install attempt shows
 * one.
 */
#include "app/moduleinstallcommand.h"

#include "app/registry/moduleinstaller.h"
#include "platform/ui/msgbox.h"

#include <QFileDialog>

// The default prompt lists only .so files and returns false on cancel, leaving path untouched.
std::function<bool(ModuleKind kind, CString& path)> g_promptModuleFile = [](ModuleKind kind, CString& path) {
    const bool recognizer = kind == ModuleKind::Recognizer;
    const QString file = QFileDialog::getOpenFileName(nullptr, recognizer ? "注册人脸识别模块" : "注册人脸检测模块",
                                                      QString(),
                                                      recognizer ? "人脸识别模块 (*.so)" : "人脸检测模块 (*.so)");
    if (file.isEmpty()) return false;
    path = CString(file.toStdString());
    return true;
};

bool RunModuleInstall(ModuleKind kind, const std::function<void()>& releaseLoaded)
{
    const char* question = kind == ModuleKind::Recognizer ? "确实要注册新的人脸识别模块吗?" : "确实要注册新的人脸检测模块吗?";
    if (AfxMessageBox(question, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return false;
    CString path;
    if (!g_promptModuleFile || !g_promptModuleFile(kind, path)) return false;
    const InstallOutcome outcome = InstallModule(kind, path, releaseLoaded);
    AfxMessageBox(InstallMessage(outcome));
    return outcome.result == InstallResult::Installed;
}
