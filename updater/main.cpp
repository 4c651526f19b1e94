/*
 * Creates the Qt application and runs the updater dialog; the exit code is 0 whatever happened.
 */
#include "updater/updaterapp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    CUpdaterApp app;
    app.InitInstance();
    return 0;
}
