// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProbe.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// Time for the server to see that the last client hung up, which is when it
// would reset.
constexpr int HangUpMilliseconds = 250;

}

// The X server the black-box tests start the program on goes on unchanged
// when its last client leaves, as a desktop session's does. One that resets
// then drops a program that connects in that moment, and Qt ends such a
// program with an abort before it shows a thing.
class TestDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outlivesItsLastClient();
};

void TestDisplay::initTestCase()
{
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");
}

void TestDisplay::outlivesItsLastClient()
{
    // The test itself is no client: while xprop sets the root window's
    // property it is the only one, and a reset would take the property along.
    const QString name = QStringLiteral("_KESTROVA_TEST_KEPT_%1").arg(QCoreApplication::applicationPid());
    bool set = false;
    ToolOutput(QStringLiteral("xprop"),
               {QStringLiteral("-root"), QStringLiteral("-f"), name, QStringLiteral("8s"), QStringLiteral("-set"), name,
                QStringLiteral("kept")},
               &set);
    QVERIFY(set);
    QTest::qWait(HangUpMilliseconds);

    const QByteArray found = ToolOutput(QStringLiteral("xprop"), {QStringLiteral("-root"), name});
    QVERIFY2(found.contains("\"kept\""), "the X server reset when its last client left; it needs -noreset");
}

QTEST_GUILESS_MAIN(TestDisplay)
#include "tst_display.moc"
