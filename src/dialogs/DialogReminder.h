// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <memory>

class Ui_DialogReminder;

// Asks whether to free memory now. "No" is the dialog's own rejected().
class DialogReminder : public QDialog
{
    Q_OBJECT

public:
    explicit DialogReminder(QWidget* parent = nullptr);
    ~DialogReminder() override;

    void SetMessage(const QString& message);

signals:
    void Accepted();
    void DoNotRemind();

private:
    std::unique_ptr<Ui_DialogReminder> ui;
};
