// The help pages shipped in data/, shown in a browser window of our own.
#pragma once

#include <QRect>
#include <QString>

class QWidget;

class CHelpWindow {
public:
    // Shows (or raises) the one help window with the page at path; a
    // missing page says so in the window.
    static void Show(const QString& path, QWidget* owner);
    // Centres window over owner and keeps it wholly on owner's screen.
    static QRect PlaceOnScreen(QWidget* window, QWidget* owner);
};
