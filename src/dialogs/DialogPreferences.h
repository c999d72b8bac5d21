// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/PreferenceControl.h"
#include "settings/PreferenceTable.h"

#include <QFrame>

#include <memory>
#include <utility>
#include <vector>

class Ui_DialogPreferences;

// The preferences window. It shows and reads back the preferences and says
// when the user changed one; applying and storing them is its owner's job.
class DialogPreferences : public QFrame
{
    Q_OBJECT

public:
    explicit DialogPreferences(QWidget* parent = nullptr);
    ~DialogPreferences() override;

    // Shows the preferences without a word to the owner, who already has them.
    void SetSettings(const SettingsMap& settings);
    // Every preference of the table as the controls show it.
    SettingsMap GetSettings() const;

signals:
    void SettingChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui_DialogPreferences> ui;
    // Each preference's key and its controls.
    std::vector<std::pair<QString, PreferenceControl>> controls;
};
