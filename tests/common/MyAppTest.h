#pragma once

#include "app/MyApp.h"

#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>

// Runs the event loop, starting it with request; what exec() returned, or 3
// when the loop was still running after a while.
inline int ExecUntilQuit(const std::function<void()>& request)
{
    QTimer::singleShot(0, qApp, request);
    QTimer failSafe;
    QObject::connect(&failSafe, &QTimer::timeout, qApp, [] { QCoreApplication::exit(3); });
    failSafe.start(5000);
    return QCoreApplication::exec();
}

// Runs Test inside one application object, as the program has one.
template <typename Test>
int MyAppTestMain(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    MyApp app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
