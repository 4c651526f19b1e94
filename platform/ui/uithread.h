// Handing work from a worker thread to the UI thread. Workers never touch
// widgets and never wait for the UI: they post a call and go on.
#pragma once

#include <QObject>

#include <functional>

bool IsUiThread();

// Queues fn to run on context's thread (the UI thread for widgets and
// documents). When context is destroyed before the call runs, it is dropped.
void PostToUi(QObject* context, std::function<void()> fn);
