#pragma once

#include "settings/SettingsStore.h"

#include <QFrame>

#include <memory>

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
    // All eleven preferences as the controls show them.
    SettingsMap GetSettings() const;

signals:
    void SettingChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui_DialogPreferences> ui;
};
