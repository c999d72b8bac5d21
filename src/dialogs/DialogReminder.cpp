// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/DialogReminder.h"

#include "ui_DialogReminder.h"

DialogReminder::DialogReminder(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui_DialogReminder>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    // It comes while the user may be typing elsewhere, where a Return must
    // not answer it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The form hides the dialog first, so it is gone when the answer goes out.
    connect(ui->pushButtonYes, &QPushButton::clicked, this, &DialogReminder::Accepted);
    connect(ui->pushButtonNoRemind, &QPushButton::clicked, this, &DialogReminder::DoNotRemind);
}

DialogReminder::~DialogReminder() = default;

void DialogReminder::SetMessage(const QString& message)
{
    ui->labelMessage->setText(message);
}
