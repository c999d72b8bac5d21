// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalWatcher.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

ModalWatcher::ModalWatcher(std::function<void(QWidget*)> answerWith)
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
    last = window;
    shown << window->windowTitle();
    answer(window);
}

void PressButton(QWidget* window, int standardButton)
{
    QAbstractButton* button = nullptr;
    if (auto* box = qobject_cast<QMessageBox*>(window))
        button = box->button(QMessageBox::StandardButton(standardButton));
    else if (auto* buttons = window->findChild<QDialogButtonBox*>())
        button = buttons->button(QDialogButtonBox::StandardButton(standardButton));
    if (!button) {
        // Closed all the same: the dialog's own event loop, and the test
        // waiting in it, would otherwise never end.
        window->close();
        QFAIL(qPrintable(QStringLiteral("\"%1\" has no such button").arg(window->windowTitle())));
    }
    button->click();
}

void CloseAs(QWidget* window, const QString& way)
{
    if (way == QLatin1String("OK"))
        PressButton(window, QMessageBox::Ok);
    else if (way == QLatin1String("Escape"))
        QTest::keyClick(window, Qt::Key_Escape);
    else
        window->close();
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
