#include "dialogs/DialogPreferences.h"

#include "ui_DialogPreferences.h"

#include "settings/SettingsKeys.h"

#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>

#include <vector>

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

    // The form's own connections come first, so the dependent controls are
    // up to date by the time the owner reads them back.
    for (QCheckBox* box : {ui->checkBoxAutoHide, ui->checkBoxAutoLaunch, ui->checkBoxStayOnTop})
        connect(box, &QCheckBox::toggled, this, &DialogPreferences::SettingChanged);
    for (QRadioButton* button : {ui->radioButtonStyleClassic, ui->radioButtonStyleDark})
        connect(button, &QRadioButton::toggled, this, &DialogPreferences::SettingChanged);
    for (QCheckBox* box : {ui->checkBoxPieChartIcon, ui->checkBoxRemind})
        connect(box, &QCheckBox::toggled, this, &DialogPreferences::SettingChanged);
    connect(ui->doubleSpinBoxThreshold, &QDoubleSpinBox::valueChanged, this, &DialogPreferences::SettingChanged);
    for (QCheckBox* box : {ui->checkBoxNoTitleBar, ui->checkBoxMonoColor, ui->checkBoxHideAtStartUp})
        connect(box, &QCheckBox::toggled, this, &DialogPreferences::SettingChanged);
    connect(ui->comboBoxFrequency, &QComboBox::currentIndexChanged, this, &DialogPreferences::SettingChanged);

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

    ui->checkBoxAutoHide->setChecked(settings.value(SettingsKey::AutoHide).toBool());
    ui->checkBoxAutoLaunch->setChecked(settings.value(SettingsKey::AutoLaunch).toBool());
    ui->checkBoxStayOnTop->setChecked(settings.value(SettingsKey::StayOnTop).toBool());
    const bool classic = settings.value(SettingsKey::WindowStyle).toInt() == 0;
    ui->radioButtonStyleClassic->setChecked(classic);
    ui->radioButtonStyleDark->setChecked(!classic);
    ui->checkBoxPieChartIcon->setChecked(settings.value(SettingsKey::PieChartIcon).toBool());
    ui->checkBoxMonoColor->setChecked(settings.value(SettingsKey::MonoColor).toBool());
    ui->checkBoxRemind->setChecked(settings.value(SettingsKey::Remind).toBool());
    ui->doubleSpinBoxThreshold->setValue(settings.value(SettingsKey::RemindThreshold).toDouble());
    ui->checkBoxNoTitleBar->setChecked(settings.value(SettingsKey::NoTitleBar).toBool());
    ui->checkBoxHideAtStartUp->setChecked(settings.value(SettingsKey::HideAtStartUp).toBool());
    ui->comboBoxFrequency->setCurrentIndex(settings.value(SettingsKey::UpdateFrequency).toInt() != 0 ? 1 : 0);

    // Blocked signals leave the form's own connections silent too.
    ui->doubleSpinBoxThreshold->setEnabled(ui->checkBoxRemind->isChecked());
    ui->checkBoxMonoColor->setVisible(ui->checkBoxPieChartIcon->isChecked());
}

void DialogPreferences::closeEvent(QCloseEvent* event)
{
    // A window shown again without a position of its own is placed anew.
    move(pos());
    QFrame::closeEvent(event);
}

SettingsMap DialogPreferences::GetSettings() const
{
    SettingsMap settings;
    settings.insert(SettingsKey::AutoHide, ui->checkBoxAutoHide->isChecked());
    settings.insert(SettingsKey::AutoLaunch, ui->checkBoxAutoLaunch->isChecked());
    settings.insert(SettingsKey::StayOnTop, ui->checkBoxStayOnTop->isChecked());
    settings.insert(SettingsKey::WindowStyle, ui->radioButtonStyleClassic->isChecked() ? 0 : 1);
    settings.insert(SettingsKey::PieChartIcon, ui->checkBoxPieChartIcon->isChecked());
    settings.insert(SettingsKey::MonoColor, ui->checkBoxMonoColor->isChecked());
    settings.insert(SettingsKey::Remind, ui->checkBoxRemind->isChecked());
    settings.insert(SettingsKey::RemindThreshold, ui->doubleSpinBoxThreshold->value());
    settings.insert(SettingsKey::NoTitleBar, ui->checkBoxNoTitleBar->isChecked());
    settings.insert(SettingsKey::HideAtStartUp, ui->checkBoxHideAtStartUp->isChecked());
    settings.insert(SettingsKey::UpdateFrequency, ui->comboBoxFrequency->currentIndex());
    return settings;
}
