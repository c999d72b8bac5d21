// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class Ui_DialogAbout;

// The program's picture, name and version, the maker's notice and a way to
// the store page where users leave their feedback.
class DialogAbout : public QDialog
{
    Q_OBJECT

public:
    explicit DialogAbout(QWidget* parent = nullptr);
    ~DialogAbout() override;

public slots:
    void OnFeedback();

private:
    Ui_DialogAbout* ui;
};
