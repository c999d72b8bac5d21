// SPDX-License-Identifier: GPL-3.0-or-later
#include "freeing/DialogWarning.h"

#include "ui_DialogWarning.h"

DialogWarning::DialogWarning(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_DialogWarning)
{
    ui->setupUi(this);
    // The fixed-size layout gives the dialog its own size and would drop the
    // form's minimum width; a strut keeps it.
    const QMargins margins = ui->verticalLayout->contentsMargins();
    ui->verticalLayout->addStrut(minimumWidth() - margins.left() - margins.right());
}

DialogWarning::~DialogWarning()
{
    delete ui;
}

bool DialogWarning::GetShowNoWarning() const
{
    return ui->checkBoxDoNotShow->isChecked();
}
