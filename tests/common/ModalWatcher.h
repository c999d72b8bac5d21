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
// to answer, which closes it as a user would.
class ModalWatcher : public QObject
{
public:
    explicit ModalWatcher(std::function<void(QWidget*)> answer);

    QStringList shown;

private:
    void Look();

    std::function<void(QWidget*)> answer;
    QPointer<QWidget> last;
    QTimer poll;
};

// The usual answers. CloseAs takes the way a user closes a dialog: "OK",
// "Escape" or "close control". A window without the button to press fails
// the test, and is closed so that its event loop ends.
void PressButton(QWidget* window, int standardButton);
void CloseAs(QWidget* window, const QString& way);

// A test table of every way of closing, with the dialog's check box ticked
// and not: columns "closedBy" (for CloseAs) and "ticked".
void AddWaysOfClosing();
