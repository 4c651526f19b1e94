#include "app/demoapp.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    CDemoApp app;
    // The whole command line names one file, as the open operation takes it.
    QStringList args = qapp.arguments();
    args.removeFirst();
    app.SetCommandLine(CString(args.join(' ').toStdString()));
    if (!app.InitInstance())
        return 1;
    int rc = qapp.exec();
    app.ExitInstance();
    return rc;
}
