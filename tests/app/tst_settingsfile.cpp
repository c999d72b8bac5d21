#include "DisplayProbe.h"
#include "ProgramSandbox.h"
#include "app/SettingsKeys.h"
#include "freeing/RunCounterKeys.h"
#include "mainwindow/MainWindowKeys.h"

#include <QDebug>
#include <QDir>
#include <QLockFile>
#include <QSettings>
#include <QTest>

#include <csignal>
#include <unistd.h>
#include <utility>

namespace {

// Empty when the stored preferences hold every default with its type;
// otherwise what differs.
QString DefaultsMismatch(const QString& settingsPath)
{
    static const std::pair<QString, QVariant> defaults[] = {
        {SettingsKey::AutoLaunch, false},
        {SettingsKey::StayOnTop, true},
        {SettingsKey::AutoHide, false},
        {SettingsKey::HideAtStartUp, false},
        {SettingsKey::WindowStyle, 0},
        {SettingsKey::PieChartIcon, true},
        {SettingsKey::Remind, false},
        {SettingsKey::RemindThreshold, 1.0},
        {SettingsKey::NoTitleBar, false},
        {SettingsKey::UpdateFrequency, 0},
    };
    const QVariantMap stored =
        QSettings(settingsPath, QSettings::IniFormat).value(SettingsKey::Stored).toMap();
    QString mismatch;
    for (const auto& [key, expected] : defaults) {
        const QVariant actual = stored.value(key);
        if (actual != expected || actual.metaType() != expected.metaType())
            QDebug(&mismatch) << key << "stored as" << actual << "instead of" << expected << "\n";
    }
    return mismatch;
}

}

// What the real program leaves in its settings file when it is told to quit,
// and how it starts from a settings file that it cannot use.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void quitSignalStoresDefaultsAndPosition_data();
    void quitSignalStoresDefaultsAndPosition();
    void unusableFileStartsWithDefaults_data();
    void unusableFileStartsWithDefaults();
    void windowDoesNotWaitForTheStartCount();

private:
    std::unique_ptr<ProgramSandbox> sandbox;
};

void TestSettingsFile::initTestCase()
{
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");
}

void TestSettingsFile::init()
{
    sandbox = std::make_unique<ProgramSandbox>();
}

void TestSettingsFile::cleanup()
{
    sandbox.reset();
}

void TestSettingsFile::quitSignalStoresDefaultsAndPosition_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestSettingsFile::quitSignalStoresDefaultsAndPosition()
{
    QFETCH(int, signalNumber);
    QProcess* copy = sandbox->Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    ::kill(static_cast<pid_t>(copy->processId()), signalNumber);
    QCOMPARE(EndOf(copy), QStringLiteral("exit 0"));

    const QString mismatch = DefaultsMismatch(sandbox->SettingsPath());
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    const QSettings stored(sandbox->SettingsPath(), QSettings::IniFormat);
    QCOMPARE(stored.value(MainWindowKey::Position).typeName(), "QPoint");
}

void TestSettingsFile::unusableFileStartsWithDefaults_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("directory");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("garbage text") << QByteArrayLiteral("\0\xff\xfe not settings ]]]\n[[\n==\n=@Variant(\x01\n") << false
                                  << false;
    // A map that claims ten entries and breaks off inside the first key.
    QTest::newRow("damaged variant")
        << QByteArrayLiteral("[Application]\nSettings=@Variant(\\0\\0\\0\\b\\0\\0\\0\\n\\0\\0\\0\\x10\\0\\x41)\n")
        << false << false;
    QTest::newRow("directory in its place") << QByteArray() << true << false;
    QTest::newRow("read-only file") << QByteArrayLiteral("[Application]\nStartCount=41\n") << false << true;
}

void TestSettingsFile::unusableFileStartsWithDefaults()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, directory);
    QFETCH(bool, readOnly);
    const QString path = sandbox->SettingsPath();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    if (directory) {
        QVERIFY(QDir().mkdir(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        file.close();
        if (readOnly)
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    // root writes to read-only files too, so the file system decides what
    // the program could store.
    const bool storable = !directory && ::access(QFile::encodeName(path).constData(), W_OK) == 0;

    QProcess* copy = sandbox->Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    ::kill(static_cast<pid_t>(copy->processId()), SIGTERM);
    QCOMPARE(EndOf(copy), QStringLiteral("exit 0"));

    if (storable) {
        const QString mismatch = DefaultsMismatch(path);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    } else if (directory) {
        QVERIFY(QFileInfo(path).isDir());
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
}

// Writing the settings flushes them to the disk, which a busy disk can hold
// up for long. With the settings file's lock held elsewhere every write
// waits, yet the window comes; the count follows once the lock is free.
void TestSettingsFile::windowDoesNotWaitForTheStartCount()
{
    QSettings(sandbox->SettingsPath(), QSettings::IniFormat).setValue(RunCounterKey::StartCount, 7);
    QLockFile lock(sandbox->SettingsPath() + QStringLiteral(".lock"));
    QVERIFY(lock.tryLock());

    QProcess* copy = sandbox->Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    QCOMPARE(sandbox->StoredStartCount(), 7);
    lock.unlock();
    QTRY_COMPARE_WITH_TIMEOUT(sandbox->StoredStartCount(), 8, StartLimitMilliseconds);

    ::kill(static_cast<pid_t>(copy->processId()), SIGTERM);
    QCOMPARE(EndOf(copy), QStringLiteral("exit 0"));
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
