// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/DialogAbout.h"

#include "ui_DialogAbout.h"

#include "platform/Global.h"
#include "platform/ReadPng.h"

#include <QDesktopServices>
#include <QUrl>

DialogAbout::DialogAbout(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_DialogAbout)
{
    ui->setupUi(this);
    // The fixed-size layout gives the dialog its own size and would drop the
    // form's minimum height; a strut across the picture's row keeps it.
    const QMargins outer = ui->verticalLayout_2->contentsMargins();
    const QMargins row = ui->horizontalLayout->contentsMargins();
    ui->horizontalLayout->addStrut(minimumHeight() - outer.top() - outer.bottom() - row.top() - row.bottom());
    connect(ui->pushButton, &QPushButton::clicked, this, &DialogAbout::OnFeedback);
    ui->labelIcon->setPixmap(Global::ReadPng(QStringLiteral(":/app96.png"), devicePixelRatioF()));
    setStyleSheet(QStringLiteral("font-size:12pt;"));
    ui->labelAppTitle->setStyleSheet(QStringLiteral("font-size:14pt;font-weight:bold;"));
    // The dialog has no window yet, so there is nothing to tell the window
    // system: setting the flags the usual way makes it a window anew, which
    // polishes every child against the style sheets again.
    overrideWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    const QString name = QCoreApplication::applicationName().replace(QLatin1Char('-'), QLatin1Char(' '));
    setWindowTitle(tr("About") + QLatin1Char(' ') + name);
    ui->labelAppTitle->setText(name);
    ui->labelVersion->setText(tr("version %1").arg(Global::VersionString));
    const QString domain = QStringLiteral(KESTROVA_ORGANIZATION_DOMAIN);
    ui->label_4->setText(ui->label_4->text().arg(QStringLiteral("https://%1/").arg(domain), domain));
}

DialogAbout::~DialogAbout()
{
    delete ui;
}

void DialogAbout::OnFeedback()
{
    // Without a browser there is nothing better to do than get out of the way.
    QDesktopServices::openUrl(QUrl(QStringLiteral(KESTROVA_STORE_URL)));
    hide();
}
