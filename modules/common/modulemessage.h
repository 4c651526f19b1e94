// Module code that needs the user interface runs on the host's UI thread:
// the modules' message boxes and dialogs. The code lives in a shared library
// that stays loaded, so a queued box never runs in an unloaded module.
#pragma once

#include <functional>

#define MODULE_MESSAGE_API __attribute__((visibility("default")))

// Runs fn on the thread of the application object and waits for it: directly
// when called there, through the UI event loop from any other thread. False,
// without running fn, when the process has no QApplication.
MODULE_MESSAGE_API bool RunOnUiThread(const std::function<void()>& fn);

// A modal warning with an OK button, shown on the UI thread, titled caption
// (the application's name when null); without a QApplication the text goes
// to stderr. Called on a worker, it queues the box and returns at once; the
// texts are copied first.
MODULE_MESSAGE_API void ShowModuleMessage(const char* text, const char* caption = nullptr);
