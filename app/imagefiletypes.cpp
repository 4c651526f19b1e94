// Placeholder image file prompt until the image file dialog exists; the
// lookups are the type table's.
#include "demoapp.h"
#include "imagetypes.h"
#include "mainframe.h"

#include <QFileDialog>

int CDemoApp::FilterIndexOfType(int type, bool open) { return ImageTypes::FilterIndexOfType(type, open); }
int CDemoApp::TypeOfFilterIndex(int index, bool open) { return ImageTypes::TypeOfFilterIndex(index, open); }
CString CDemoApp::ExtensionsOfType(int type) { return ImageTypes::ExtensionsOfType(type); }
CString CDemoApp::DescriptionOfType(int type) { return ImageTypes::DescriptionOfType(type); }
bool CDemoApp::CanSaveType(int type) { return ImageTypes::CanSaveType(type); }
CString CDemoApp::BuildFilterString(bool open) { return ImageTypes::BuildFilterString(open); }

bool CDemoApp::PromptForFileName(CString& fileName, unsigned, unsigned, bool open, int* type)
{
    QString name = open ? QFileDialog::getOpenFileName(m_pMainWnd, "打开图像", QString::fromUtf8(fileName.GetString()))
                        : QFileDialog::getSaveFileName(m_pMainWnd, "保存图像", QString::fromUtf8(fileName.GetString()));
    if (name.isEmpty())
        return false;
    fileName = CString(name.toStdString());
    if (type)
        *type = -1;
    return true;
}
