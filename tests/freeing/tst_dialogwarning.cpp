// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleTree.h"
#include "ModalWatcher.h"
#include "freeing/DialogWarning.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

// Each test builds its own dialog on the stack, so the state of the check box cannot carry over
// from one test or data row to the next.
class TestDialogWarning : public QObject
{
    Q_OBJECT

private slots:
    void showsTheNoticeWithOneButton();
    void everyWayOfClosingKeepsTheBox_data();
    void everyWayOfClosingKeepsTheBox();
    void keepsItsMinimumWidths();
    void nothingIsBadlyNamed();
};

void TestDialogWarning::showsTheNoticeWithOneButton()
{
    DialogWarning dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kestrova"));
    QTextDocument notice;
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("label"));
    QVERIFY(label);
    // The label's text goes through a document as HTML, so the comparison is about the words and
    // line breaks a user reads and not about the markup.
    notice.setHtml(label->text());
    QCOMPARE(
        notice.toPlainText(),
        QStringLiteral("Note: During memory freeing process, your system may appear to be non-responsive for a short "
                       "period of time. This is normal behavior during memory re-organization process. It is "
                       "recommended you do not start any other applications during that time. \n"
                       "The process may take up to one minute. In some occasion, you may need to run \"Free "
                       "Memory\" a few times to shrink inactive memory to minimal size."));

    auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("checkBoxDoNotShow"));
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Do not show this message again."));
    QVERIFY(!box->isChecked());
    // The getter must agree with the box from the start: unticked means that the notice is to be
    // shown again.
    QVERIFY(!dialog.GetShowNoWarning());

    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok);
    QVERIFY(buttons->centerButtons());
}

void TestDialogWarning::everyWayOfClosingKeepsTheBox_data()
{
    // Fills in the columns "closedBy" and "ticked", which the test fetches.
    AddWaysOfClosing();
}

void TestDialogWarning::everyWayOfClosingKeepsTheBox()
{
    QFETCH(QString, closedBy);
    QFETCH(bool, ticked);

    DialogWarning dialog;
    // Set up before exec(), which does not return until the dialog is closed; the watcher's
    // callback is what closes it.
    ModalWatcher watcher([&](QWidget* window) {
        auto* doNotShow = window->findChild<QCheckBox*>();
        // A real click, so the row tests the box as a user reaches it. A row with ticked false
        // leaves it alone.
        if (doNotShow && ticked)
            QTest::mouseClick(doNotShow, Qt::LeftButton);
        // The result tells the watcher whether the window was answered. A dialog without the box
        // gives false and is not closed here.
        return doNotShow && CloseAs(window, closedBy);
    });
    dialog.exec();
    QCOMPARE(watcher.shown.size(), 1);
    QCOMPARE(watcher.unanswered, QStringList());
    QVERIFY(dialog.isHidden());
    // However the dialog was closed, even by a way that rejects it, the getter must still report
    // the state of the box.
    QCOMPARE(dialog.GetShowNoWarning(), ticked);
}

void TestDialogWarning::keepsItsMinimumWidths()
{
    DialogWarning dialog;
    // Far below the widths checked further down, so a size that follows this request would fail.
    dialog.resize(100, 50);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("label"));
    QVERIFY(label);
    QVERIFY(label->width() >= 340);
    // More than two lines high shows that the long notice wraps and is given room for it.
    QVERIFY(label->height() > 2 * label->fontMetrics().height());
    // The dialog takes its layout's size, whatever it was asked to be, and
    // that size keeps the form's minimum width.
    QCOMPARE(dialog.size(), dialog.sizeHint());
    // Equal limits mean that the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY2(dialog.width() >= 400, qPrintable(QString::number(dialog.width())));
    // The label must leave some of the dialog's width free, so its text does not fill the window
    // from edge to edge.
    QVERIFY(dialog.width() > label->width());
}

// The whole shown dialog, as an AT-SPI client walks it.
void TestDialogWarning::nothingIsBadlyNamed()
{
    DialogWarning dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(BadlyNamed(&dialog), QStringList());
}

QTEST_MAIN(TestDialogWarning)
#include "tst_dialogwarning.moc"
