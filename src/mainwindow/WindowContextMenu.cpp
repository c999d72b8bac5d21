// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/WindowContextMenu.h"

#include <QAction>
#include <QShortcut>

WindowContextMenu::WindowContextMenu(QWidget* menuWindow)
    : QMenu(menuWindow)
    , window(menuWindow)
{
    addAction(tr("Memory Details..."), this, &WindowContextMenu::DetailsChosen);
    separator = addSeparator();
    separator->setVisible(false);

    // A right click on any of the window's labels, and the menu key, reach
    // the window as a context menu request.
    window->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(window, &QWidget::customContextMenuRequested, this, &WindowContextMenu::PopUpAt);
    // Qt turns only the menu key into a request; Shift+F10 is the other key
    // for it that users know.
    auto* shiftF10 = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), window);
    connect(shiftF10, &QShortcut::activated, this, [this] {
        const QWidget* focus = window->focusWidget();
        PopUpAt(focus ? focus->mapTo(window, focus->rect().center()) : window->rect().center());
    });
}

void WindowContextMenu::OfferTrayEntries(const QList<QAction*>& entries, bool offered)
{
    for (QAction* entry : entries)
        removeAction(entry);
    if (offered)
        addActions(entries);
    separator->setVisible(offered);
}

void WindowContextMenu::PopUpAt(const QPoint& windowPosition)
{
    popup(window->mapToGlobal(windowPosition));
}
