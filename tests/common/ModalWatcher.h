// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// Watches for the modal windows that the code under test runs in event
// loops of their own, records each window's title and hands each one, once,
// to answer, which closes it as a user would and says whether it could. A
// window it could not close as asked is closed all the same, so that its
// event loop, and the test waiting in it, ends; the test compares
// unanswered at its own line. An answer therefore only looks and presses:
// a check of the test's own inside it would end the answer early and leave
// the window open.
class ModalWatcher : public QObject
{
public:
    explicit ModalWatcher(std::function<bool(QWidget*)> answer);

    QStringList shown;
    // The titles of the windows that could not be answered as asked.
    QStringList unanswered;

private:
    void Look();

    std::function<bool(QWidget*)> answer;
    QPointer<QWidget> last;
    QTimer poll;
};

// The usual answers, false for a window without the button to press.
// CloseAs takes the way a user closes a dialog: "OK", "Escape" or "close
// control".
bool PressButton(QWidget* window, int standardButton);
bool CloseAs(QWidget* window, const QString& way);

// A test table of every way of closing, with the dialog's check box ticked
// and not: columns "closedBy" (for CloseAs) and "ticked".
void AddWaysOfClosing();
