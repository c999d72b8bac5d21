// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleTree.h"
#include "dialogs/DialogAbout.h"
#include "platform/Global.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Searches the whole tree below the dialog by object name and gives null when no QLabel has that
// name, which is why the tests check the pointer before they read from it.
QLabel* Label(const DialogAbout& dialog, const char* name)
{
    return dialog.findChild<QLabel*>(QLatin1String(name));
}

}

// Checks the About dialog through its public widget state: each test builds its own dialog and
// finds the labels and the button by their object names in the form, so renaming one there breaks
// the test. Texts are read from a dialog that was never shown, while size, focus and clicks are
// tested after the window is exposed. The application name and PATH are process-wide and outlive a
// single test; init() restores only the name.
class TestDialogAbout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void titleAndNameShowTheApplication_data();
    void titleAndNameShowTheApplication();
    void versionComesFromTheBuild();
    void noticeLinksToTheMakersSite();
    void licenceIsNamedAndLinked();
    void dialogIsFixedModelessAndOnTop();
    void buttonNeverTakesTheFocus();
    void feedbackOpensTheStorePageOnceAndHides_data();
    void feedbackOpensTheStorePageOnceAndHides();
    void nothingIsBadlyNamed();

private:
    // One directory serves the whole run, because Qt Test calls all tests on the same object. It
    // holds the fake browser, the empty search path and the record of opened pages, and is deleted
    // with the object.
    QTemporaryDir scratch;
};

void TestDialogAbout::init()
{
    // Runs before every test and every data row, so the dashed name set by
    // titleAndNameShowTheApplication does not reach the tests after it.
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
}

void TestDialogAbout::titleAndNameShowTheApplication_data()
{
    QTest::addColumn<QString>("applicationName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");

    QTest::newRow("Kestrova") << "Kestrova"
                              << "About Kestrova"
                              << "Kestrova";
    // Two dashes, so that replacing just the first one would fail.
    QTest::newRow("dashes show as blanks") << "Kes-tro-va"
                                           << "About Kes tro va"
                                           << "Kes tro va";
}

void TestDialogAbout::titleAndNameShowTheApplication()
{
    QFETCH(QString, applicationName);
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCoreApplication::setApplicationName(applicationName);
    // Built after the name is set and never shown: title and label must be complete when the
    // constructor returns.
    const DialogAbout dialog;
    QCOMPARE(dialog.windowTitle(), title);
    const QLabel* appTitle = Label(dialog, "labelAppTitle");
    QVERIFY(appTitle);
    QCOMPARE(appTitle->text(), name);
    // As plain text, a name with characters such as < or & is shown literally instead of being
    // read as markup.
    QCOMPARE(appTitle->textFormat(), Qt::PlainText);
    QVERIFY(appTitle->font().bold());
}

void TestDialogAbout::versionComesFromTheBuild()
{
    // Pins the constant before the label, so a failure tells a changed version from a wrongly
    // built text. A new version has to be entered in both literals of this test.
    QCOMPARE(Global::VersionString, QStringLiteral("1.2.2"));
    const DialogAbout dialog;
    const QLabel* version = Label(dialog, "labelVersion");
    QVERIFY(version);
    QCOMPARE(version->text(), QStringLiteral("version 1.2.2"));
}

void TestDialogAbout::noticeLinksToTheMakersSite()
{
    const DialogAbout dialog;
    const QLabel* notice = Label(dialog, "label_4");
    QVERIFY(notice);
    // The macro is joined to its neighbours as adjacent string literals, so it must itself expand
    // to a string literal.
    const QString site = QStringLiteral("https://" KESTROVA_ORGANIZATION_DOMAIN "/");
    QVERIFY2(notice->text().contains(QStringLiteral("<a href=\"%1\">").arg(site)), qPrintable(notice->text()));
    // A placeholder left in the text would mean that the domain was filled in at one place but not
    // at another.
    QVERIFY(!notice->text().contains(QLatin1String("%1")));
    // Without this property QLabel only emits linkActivated on a click and opens nothing itself.
    QVERIFY(notice->openExternalLinks());
    QVERIFY(notice->wordWrap());
    const QLabel* icon = Label(dialog, "labelIcon");
    QVERIFY(icon);
    QVERIFY(!icon->pixmap().isNull());
    // QPixmap::size counts device pixels, so this holds the image itself to 96 x 96, not the room
    // it takes on screen.
    QCOMPARE(icon->pixmap().size(), QSize(96, 96));
}

// Whoever got a copy learns from the dialog that they may pass it on.
void TestDialogAbout::licenceIsNamedAndLinked()
{
    const DialogAbout dialog;
    const QLabel* licence = Label(dialog, "labelLicence");
    QVERIFY(licence);
    QVERIFY2(licence->text().contains(QLatin1String("<a href=\"https://www.gnu.org/licenses/gpl-3.0.html\">")),
             qPrintable(licence->text()));
    QVERIFY2(licence->text().contains(QLatin1String("version 3 or later")), qPrintable(licence->text()));
    QVERIFY(licence->openExternalLinks());
}

void TestDialogAbout::dialogIsFixedModelessAndOnTop()
{
    DialogAbout dialog;
    dialog.show();
    // The layout settles the final size when the window is shown, so the size checks below have to
    // wait for that.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!dialog.isModal());
    QVERIFY(!dialog.isSizeGripEnabled());
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);
    // Equal limits leave the user no size to drag the window to.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    // Fixed, and still no smaller than the form's minimum of 327 x 136.
    QVERIFY2(dialog.width() >= 327 && dialog.height() >= 136,
             qPrintable(QStringLiteral("%1 x %2").arg(dialog.width()).arg(dialog.height())));
    QCOMPARE(dialog.styleSheet(), QStringLiteral("font-size:12pt;"));
}

void TestDialogAbout::buttonNeverTakesTheFocus()
{
    DialogAbout dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const auto* button = dialog.findChild<QPushButton*>(QStringLiteral("pushButton"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Leave Feedback"));
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    // A QPushButton inside a QDialog is auto-default unless told otherwise, and Return would then
    // click it.
    QVERIFY(!button->autoDefault());
    QVERIFY(!button->isDefault());
    bool pressed = false;
    connect(button, &QPushButton::pressed, this, [&pressed] { pressed = true; });
    // The keys go to the dialog, not to the button. QDialog answers Return by clicking its default
    // button, so this press would show one that was still set.
    QTest::keyClick(&dialog, Qt::Key_Return);
    QTest::keyClick(&dialog, Qt::Key_Space);
    QVERIFY(!pressed);
    QVERIFY(!button->hasFocus());
}

void TestDialogAbout::feedbackOpensTheStorePageOnceAndHides_data()
{
    QTest::addColumn<bool>("browser");
    // Qt looks for a browser again only until it found one, so the run
    // without any comes first.
    QTest::newRow("no browser to start") << false;
    QTest::newRow("xdg-open") << true;
}

void TestDialogAbout::feedbackOpensTheStorePageOnceAndHides()
{
    QFETCH(bool, browser);
    // The "empty" directory never gets a file, so a search through PATH finds no command there.
    const QString bin = scratch.filePath(browser ? QStringLiteral("bin") : QStringLiteral("empty"));
    const QString record = scratch.filePath(QStringLiteral("opened"));
    QVERIFY(QDir().mkpath(bin));
    if (browser) {
        QFile fake(bin + QStringLiteral("/xdg-open"));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        // The script writes its arguments as one line and appends, so a second start would add a
        // second line and break the comparison at the end.
        fake.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >>'" + QFile::encodeName(record) + "'\n");
        fake.close();
        // The file is closed by now, so its text is written out; the execute bit is what lets it
        // be started as a command.
        QVERIFY(fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // Replaces PATH entirely and for the rest of the run, so no real browser can be started. The
    // fake still runs, since it names its shell by absolute path.
    qputenv("PATH", QFile::encodeName(bin));

    DialogAbout dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("pushButton")), Qt::LeftButton);
    // Checked in both rows: the dialog has to hide at once, even when no browser could be started.
    QVERIFY(!dialog.isVisible());
    if (browser) {
        // The fake runs as a process of its own, so its record appears some time after the click
        // and has to be polled for.
        QTRY_VERIFY(QFile::exists(record));
        QFile opened(record);
        QVERIFY(opened.open(QIODevice::ReadOnly));
        // Compares the whole record, so the address must match exactly and must have been opened
        // once.
        QCOMPARE(opened.readAll(), QByteArray(KESTROVA_STORE_URL "\n"));
    }
}

// The whole shown dialog, as an AT-SPI client walks it.
void TestDialogAbout::nothingIsBadlyNamed()
{
    DialogAbout dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(AccessibleName(Label(dialog, "labelIcon")), QStringLiteral("Kestrova icon"));
    // The list names the offenders, so an empty one means that the walk found no fault.
    QCOMPARE(BadlyNamed(&dialog), QStringList());
}

QTEST_MAIN(TestDialogAbout)
#include "tst_dialogabout.moc"
