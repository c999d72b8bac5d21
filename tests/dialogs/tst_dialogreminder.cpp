// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleTree.h"
#include "dialogs/DialogReminder.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Counts how often the dialog was shown and hidden.
class ShowHideCounter : public QObject
{
public:
    // Both counts start at zero and cover only the time after the counter is installed on a
    // dialog, so an earlier show is not in them.
    int shows = 0;
    int hides = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        else if (event->type() == QEvent::Hide)
            ++hides;
        // The base implementation returns false, so the event still reaches the dialog and
        // counting does not change how it shows or hides.
        return QObject::eventFilter(watched, event);
    }
};

// A button's text; for a button the dialog lacks, a text that says so.
QString ButtonText(const DialogReminder& dialog, const char* name)
{
    // findChild gives null for an unknown name. A text such as "<no pushButtonYes>" then fails the
    // comparison readably, where using the pointer would crash.
    const auto* button = dialog.findChild<QPushButton*>(QLatin1String(name));
    return button ? button->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// Null when the dialog has no such label, so callers check the pointer before they read from it.
QLabel* Message(const DialogReminder& dialog)
{
    return dialog.findChild<QLabel*>(QStringLiteral("labelMessage"));
}

}

// QTest runs init() before and cleanup() after each test function, and around each data row of
// answers(), so no test sees a dialog that another one has shown, answered or given a message.
class TestDialogReminder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void answers_data();
    void answers();
    void messageChangesInPlace();
    void longMessageWrapsInAFixedSize();
    void nothingIsBadlyNamed();

private:
    std::unique_ptr<DialogReminder> dialog;
};

void TestDialogReminder::init()
{
    dialog = std::make_unique<DialogReminder>();
}

void TestDialogReminder::cleanup()
{
    // Runs after a failed check too, since such a check merely returns from the test function.
    dialog.reset();
}

void TestDialogReminder::form()
{
    QCOMPARE(dialog->objectName(), QStringLiteral("DialogReminder"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Kestrova"));
    // windowType() leaves out the hint bits, so the stay-on-top flag needs a check of its own.
    QCOMPARE(dialog->windowType(), Qt::Dialog);
    QVERIFY(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!dialog->isModal());
    QCOMPARE(ButtonText(*dialog, "pushButtonYes"), QStringLiteral("Yes"));
    QCOMPARE(ButtonText(*dialog, "pushButtonNo"), QStringLiteral("No"));
    QCOMPARE(ButtonText(*dialog, "pushButtonNoRemind"), QStringLiteral("Do Not Remind Me"));
    const QLabel* message = Message(*dialog);
    QVERIFY(message);
    QVERIFY(message->wordWrap());
    QCOMPARE(message->minimumWidth(), 330);
}

// An answer is a button's object name or one of the words "Escape" and "close", which answers()
// handles apart. The numbers say how often each signal must come.
void TestDialogReminder::answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("accepted");
    QTest::addColumn<int>("doNotRemind");
    QTest::addColumn<int>("rejected");

    QTest::newRow("Yes") << "pushButtonYes" << 1 << 0 << 0;
    QTest::newRow("No") << "pushButtonNo" << 0 << 0 << 1;
    QTest::newRow("Do Not Remind Me") << "pushButtonNoRemind" << 0 << 1 << 0;
    QTest::newRow("Escape") << "Escape" << 0 << 0 << 1;
    QTest::newRow("close button") << "close" << 0 << 0 << 1;
}

void TestDialogReminder::answers()
{
    QFETCH(QString, answer);
    QFETCH(int, accepted);
    QFETCH(int, doNotRemind);
    QFETCH(int, rejected);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    // The spies are made before the answer is given, because a spy records only what is emitted
    // after its construction.
    QSignalSpy yes(dialog.get(), &DialogReminder::Accepted);
    QSignalSpy never(dialog.get(), &DialogReminder::DoNotRemind);
    QSignalSpy no(dialog.get(), &QDialog::rejected);
    QSignalSpy dialogAccepted(dialog.get(), &QDialog::accepted);
    // Holds the dialog's visibility at the moment of each answer signal: it must already be hidden
    // when a receiver hears the answer.
    QList<bool> visibleWhenAnswered;
    for (auto signal : {&DialogReminder::Accepted, &DialogReminder::DoNotRemind})
        connect(dialog.get(), signal, this, [&] { visibleWhenAnswered << dialog->isVisible(); });

    if (answer == QLatin1String("Escape"))
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
    else if (answer == QLatin1String("close"))
        dialog->close();
    else
        QTest::mouseClick(dialog->findChild<QPushButton*>(answer), Qt::LeftButton);

    QVERIFY(!dialog->isVisible());
    QCOMPARE(yes.count(), accepted);
    QCOMPARE(never.count(), doNotRemind);
    QCOMPARE(no.count(), rejected);
    // QDialog::accepted is a different signal from the dialog's own Accepted and must stay silent,
    // even for Yes.
    QCOMPARE(dialogAccepted.count(), 0);
    // One false is expected per answer signal: Yes gives 1 + 0, a list of one, and Escape gives 0
    // + 0, an empty list.
    QCOMPARE(visibleWhenAnswered, QList<bool>(accepted + doNotRemind, false));
}

void TestDialogReminder::messageChangesInPlace()
{
    dialog->SetMessage(QStringLiteral("first"));
    QVERIFY(!dialog->isVisible());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    ShowHideCounter counter;
    // Installed once the window is exposed, so the show that opened it is not counted and both
    // counts must stay at zero.
    dialog->installEventFilter(&counter);
    dialog->SetMessage(QStringLiteral("second"));
    // Delivers events that the new text has posted, so that a hide or show among them would be
    // counted before the checks.
    QCoreApplication::processEvents();
    QVERIFY(dialog->isVisible());
    QVERIFY(Message(*dialog));
    QCOMPARE(Message(*dialog)->text(), QStringLiteral("second"));
    QCOMPARE(counter.shows, 0);
    QCOMPARE(counter.hides, 0);
}

void TestDialogReminder::longMessageWrapsInAFixedSize()
{
    dialog->SetMessage(QStringLiteral("short"));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QSize shortSize = dialog->size();

    // Six copies of 47 characters make 282, far too many for one line at the label's width.
    dialog->SetMessage(QString(QStringLiteral("Your inactive memory has reached a great deal. ")).repeated(6));
    QCoreApplication::processEvents();
    QLabel* label = Message(*dialog);
    QVERIFY(label);
    QVERIFY(label->width() >= 330);
    // Narrower than its text on one line means the label wraps; the next check asks for more than
    // two lines of height.
    QVERIFY(label->width() < label->fontMetrics().horizontalAdvance(label->text()));
    QVERIFY(label->height() > 2 * label->fontMetrics().height());
    QVERIFY(dialog->height() > shortSize.height());
    // SetFixedSize pins the dialog to its layout's size hint, so minimum, maximum and actual size
    // must agree even after the text has grown.
    QCOMPARE(dialog->layout()->sizeConstraint(), QLayout::SetFixedSize);
    QCOMPARE(dialog->minimumSize(), dialog->size());
    QCOMPARE(dialog->maximumSize(), dialog->size());
}

// The whole shown dialog, as an AT-SPI client walks it.
void TestDialogReminder::nothingIsBadlyNamed()
{
    dialog->SetMessage(QStringLiteral("Inactive memory has reached 2.00 GB. Free it now?"));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(BadlyNamed(dialog.get()), QStringList());
}

// Makes the QApplication that widgets need and runs the slots. The moc output is included below
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestDialogReminder)
#include "tst_dialogreminder.moc"
