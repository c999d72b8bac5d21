// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/DialogPreferences.h"

#include "ui_DialogPreferences.h"

#include "settings/SettingsKeys.h"

#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>

DialogPreferences::DialogPreferences(QWidget* parent)
    : QFrame(parent)
    , ui(std::make_unique<Ui_DialogPreferences>())
{
    ui->setupUi(this);
    // The window's grid spaces its rows wider than its columns, so the rows'
    // own layouts inherit no spacing from it and put their labels against
    // the fields; they take the style's usual distance instead.
    int spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
    if (spacing < 0)
        spacing = style()->layoutSpacing(QSizePolicy::Label, QSizePolicy::DefaultType, Qt::Horizontal, nullptr, this);
    for (QBoxLayout* row : {ui->horizontalLayout, ui->horizontalLayout_2})
        row->setSpacing(spacing);

    // The controls of each preference of the table.
    controls = {
        {SettingsKey::AutoHide, PreferenceControl::CheckBox(ui->checkBoxAutoHide)},
        {SettingsKey::AutoLaunch, PreferenceControl::CheckBox(ui->checkBoxAutoLaunch)},
        {SettingsKey::StayOnTop, PreferenceControl::CheckBox(ui->checkBoxStayOnTop)},
        {SettingsKey::WindowStyle, PreferenceControl::RadioPair(ui->radioButtonStyleClassic, ui->radioButtonStyleDark)},
        {SettingsKey::PieChartIcon, PreferenceControl::CheckBox(ui->checkBoxPieChartIcon)},
        {SettingsKey::Remind, PreferenceControl::CheckBox(ui->checkBoxRemind)},
        {SettingsKey::RemindThreshold, PreferenceControl::SpinBox(ui->doubleSpinBoxThreshold)},
        {SettingsKey::NoTitleBar, PreferenceControl::CheckBox(ui->checkBoxNoTitleBar)},
        {SettingsKey::MonoColor, PreferenceControl::CheckBox(ui->checkBoxMonoColor)},
        {SettingsKey::HideAtStartUp, PreferenceControl::CheckBox(ui->checkBoxHideAtStartUp)},
        {SettingsKey::UpdateFrequency, PreferenceControl::TwoItemComboBox(ui->comboBoxFrequency)},
    };
    // The form's own connections come first, so the dependent controls are
    // up to date by the time the owner reads them back.
    for (const auto& [key, control] : controls)
        control.ConnectChanges(this, [this] { emit SettingChanged(); });

    // A window without buttons still closes the usual ways.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(new QShortcut(QKeySequence::Close, this), &QShortcut::activated, this, &QWidget::close);
}

DialogPreferences::~DialogPreferences() = default;

void DialogPreferences::SetSettings(const SettingsMap& settings)
{
    std::vector<QSignalBlocker> blockers;
    for (QWidget* widget : findChildren<QWidget*>())
        blockers.emplace_back(widget);

    for (const auto& [key, control] : controls)
        control.Show(settings.value(key));

    // Blocked signals leave the form's own connections silent too.
    ui->doubleSpinBoxThreshold->setEnabled(ui->checkBoxRemind->isChecked());
    ui->checkBoxMonoColor->setVisible(ui->checkBoxPieChartIcon->isChecked());
}

// Moving the window to where it is changes no coordinate, but Qt then regards the position as set
// and keeps it at the next show.
void DialogPreferences::closeEvent(QCloseEvent* event)
{
    // A window shown again without a position of its own is placed anew.
    move(pos());
    QFrame::closeEvent(event);
}

SettingsMap DialogPreferences::GetSettings() const
{
    // Stored in the table's types, whatever a control gives.
    SettingsMap settings;
    for (const PreferenceRow& preference : PreferenceTable()) {
        for (const auto& [key, control] : controls) {
            if (key == preference.key)
                settings.insert(key, preference.Read(control.Read()));
        }
    }
    return settings;
}
