#include "app/MainWindowFlags.h"

#include <QTest>

class TestApplySettings : public QObject
{
    Q_OBJECT

private slots:
    void flagsTable_data();
    void flagsTable();
};

void TestApplySettings::flagsTable_data()
{
    QTest::addColumn<bool>("stayOnTop");
    QTest::addColumn<bool>("noTitleBar");
    QTest::addColumn<Qt::WindowFlags>("expected");

    QTest::newRow("plain") << false << false << Qt::WindowFlags(Qt::WindowSystemMenuHint);
    QTest::newRow("no title bar") << false << true << (Qt::WindowSystemMenuHint | Qt::FramelessWindowHint);
    QTest::newRow("on top") << true << false << (Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint);
    QTest::newRow("on top, no title bar")
        << true << true << (Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
}

void TestApplySettings::flagsTable()
{
    QFETCH(bool, stayOnTop);
    QFETCH(bool, noTitleBar);
    QFETCH(Qt::WindowFlags, expected);
    QCOMPARE(MainWindowFlags(stayOnTop, noTitleBar), expected);
}

QTEST_GUILESS_MAIN(TestApplySettings)
#include "tst_applysettings.moc"
