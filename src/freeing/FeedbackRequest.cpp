// SPDX-License-Identifier: GPL-3.0-or-later
#include "freeing/FeedbackRequest.h"

#include "freeing/RunCounterKeys.h"
#include "platform/ReadPng.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPixmap>
#include <QSettings>
#include <QUrl>

void RequestFeedbackOnce(bool bStayOnTop)
{
    QSettings settings;
    if (settings.value(RunCounterKey::Feedback, false).toBool())
        return;
    // Asked once, whatever the answer: a cancelled request counts as made.
    settings.setValue(RunCounterKey::Feedback, true);
    settings.sync();

    QMessageBox box;
    box.setIconPixmap(Global::ReadPng(QStringLiteral(":/app96.png")));
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.setText(QStringLiteral("Thank you for using Kestrova. We hope you like it! Would you like to kindly leave a "
                               "feedback for Kestrova? Your feedback will be greatly appreciated."));
    box.setWindowTitle(QStringLiteral("Feedback"));
    // Below a window that stays on top, the modal box would block it unseen.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, bStayOnTop);
    if (box.exec() == QMessageBox::Ok)
        QDesktopServices::openUrl(QUrl(QStringLiteral(KESTROVA_STORE_URL)));
}
