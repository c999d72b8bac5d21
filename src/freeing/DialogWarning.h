// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class Ui_DialogWarning;

// The notice before the first freeing run: the system may stall for a
// while. It asks nothing; the run goes on however it is closed.
class DialogWarning : public QDialog
{
    Q_OBJECT

public:
    explicit DialogWarning(QWidget* parent = nullptr);
    ~DialogWarning() override;

    // The user ticked "Do not show this message again."
    bool GetShowNoWarning() const;

private:
    Ui_DialogWarning* ui;
};
