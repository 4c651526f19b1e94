#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow frame;
    frame.setWindowTitle("Orvane");
    frame.resize(850, 650);
    frame.show();
    return app.exec();
}
