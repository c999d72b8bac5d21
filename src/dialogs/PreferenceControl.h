// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVariant>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QObject;
class QRadioButton;

// How the preferences window shows one preference in its controls, reads it
// back and hears the user change it.
class PreferenceControl
{
public:
    // Ticked while the value reads as true.
    static PreferenceControl CheckBox(QCheckBox* box);
    // The first button for 0, the second for any other value; read back as
    // 0 or 1.
    static PreferenceControl RadioPair(QRadioButton* zero, QRadioButton* other);
    // The first item for 0, the second for any other value; read back as the
    // item's index.
    static PreferenceControl TwoItemComboBox(QComboBox* items);
    // The value held to the box's range and decimals.
    static PreferenceControl SpinBox(QDoubleSpinBox* box);

    void Show(const QVariant& value) const;
    QVariant Read() const;
    // Calls changed each time the user changes the control, once for every
    // control that moves.
    void ConnectChanges(QObject* receiver, const std::function<void()>& changed) const;

private:
    using Connector = std::function<void(QObject* receiver, const std::function<void()>& changed)>;

    PreferenceControl(std::function<void(const QVariant&)> showValue, std::function<QVariant()> readValue,
                      Connector connectTo);

    std::function<void(const QVariant&)> show;
    std::function<QVariant()> read;
    Connector connectChanges;
};
