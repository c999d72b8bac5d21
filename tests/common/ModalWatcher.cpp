// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalWatcher.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// Polls every 20 ms for the active modal widget and passes it to the answer callback. The timer
// also fires inside a dialog's own event loop, so Look runs while the test's call is still blocked
// there. PressButton and CloseAs are ready-made answers, and AddWaysOfClosing supplies the table
// rows that CloseAs understands.
ModalWatcher::ModalWatcher(std::function<bool(QWidget*)> answerWith)
    : answer(std::move(answerWith))
{
    connect(&poll, &QTimer::timeout, this, &ModalWatcher::Look);
    poll.start(20);
}

void ModalWatcher::Look()
{
    QWidget* window = QApplication::activeModalWidget();
    if (!window || window == last)
        return;
    // Set before answering, so a poll during the answer does not handle the same window again. The
    // QPointer clears itself when the window is deleted.
    last = window;
    shown << window->windowTitle();
    if (answer(window))
        return;
    unanswered << window->windowTitle();
    // A message box without a button for Escape ignores a close.
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

bool PressButton(QWidget* window, int standardButton)
{
    QAbstractButton* button = nullptr;
    if (auto* box = qobject_cast<QMessageBox*>(window))
        button = box->button(QMessageBox::StandardButton(standardButton));
    else if (auto* buttons = window->findChild<QDialogButtonBox*>())
        button = buttons->button(QDialogButtonBox::StandardButton(standardButton));
    if (!button)
        return false;
    button->click();
    return true;
}

bool CloseAs(QWidget* window, const QString& way)
{
    if (way == QLatin1String("OK"))
        return PressButton(window, QMessageBox::Ok);
    if (way == QLatin1String("Escape"))
        QTest::keyClick(window, Qt::Key_Escape);
    else
        window->close();
    // True here means the key or close was sent, not that the window closed.
    return true;
}

void AddWaysOfClosing()
{
    QTest::addColumn<QString>("closedBy");
    QTest::addColumn<bool>("ticked");

    for (const char* way : {"OK", "Escape", "close control"}) {
        QTest::addRow("%s", way) << QString::fromLatin1(way) << false;
        QTest::addRow("%s, ticked", way) << QString::fromLatin1(way) << true;
    }
}
