// Running module code that needs the user interface on the host's UI thread.
#pragma once

#include <functional>

// Runs fn on the thread of the application object and waits for it: directly
// when called there, through the UI event loop from any other thread. False,
// without running fn, when the process has no QApplication.
bool RunOnUiThread(const std::function<void()>& fn);

// A modal message box with an OK button, shown on the UI thread; without a
// QApplication the text goes to stderr.
void ShowModuleMessage(const char* text);
