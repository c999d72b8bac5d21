// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/PreferenceControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>

#include <utility>

// Hides different widgets behind the same three functions: show a value, read it back, and connect
// a change callback. Each factory fills them with lambdas for its kind of widget, and Show, Read
// and ConnectChanges just call them. The lambdas hold plain pointers to the widgets and own
// nothing, so the widgets must outlive every use of the control.
PreferenceControl::PreferenceControl(std::function<void(const QVariant&)> showValue,
                                     std::function<QVariant()> readValue, Connector connectTo)
    : show(std::move(showValue))
    , read(std::move(readValue))
    , connectChanges(std::move(connectTo))
{}

PreferenceControl PreferenceControl::CheckBox(QCheckBox* box)
{
    return {[box](const QVariant& value) { box->setChecked(value.toBool()); },
            [box] { return QVariant(box->isChecked()); },
            [box](QObject* receiver, const std::function<void()>& changed) {
                QObject::connect(box, &QCheckBox::toggled, receiver, changed);
            }};
}

PreferenceControl PreferenceControl::RadioPair(QRadioButton* zero, QRadioButton* other)
{
    return {[zero, other](const QVariant& value) {
                const bool isZero = value.toInt() == 0;
                // In an exclusive group Qt refuses to uncheck the checked button, so when the
                // value turns from 0 to 1 this call does nothing and the next one moves the mark.
                zero->setChecked(isZero);
                other->setChecked(!isZero);
            },
            [zero] { return QVariant(zero->isChecked() ? 0 : 1); },
            // The button turned off and the one turned on each say so.
            [zero, other](QObject* receiver, const std::function<void()>& changed) {
                QObject::connect(zero, &QRadioButton::toggled, receiver, changed);
                QObject::connect(other, &QRadioButton::toggled, receiver, changed);
            }};
}

PreferenceControl PreferenceControl::TwoItemComboBox(QComboBox* items)
{
    // A stored 5 selects item 1 and is read back as 1; a box with no item selected reads as -1.
    return {[items](const QVariant& value) { items->setCurrentIndex(value.toInt() != 0 ? 1 : 0); },
            [items] { return QVariant(items->currentIndex()); },
            [items](QObject* receiver, const std::function<void()>& changed) {
                QObject::connect(items, &QComboBox::currentIndexChanged, receiver, changed);
            }};
}

PreferenceControl PreferenceControl::SpinBox(QDoubleSpinBox* box)
{
    return {[box](const QVariant& value) { box->setValue(value.toDouble()); }, [box] { return QVariant(box->value()); },
            [box](QObject* receiver, const std::function<void()>& changed) {
                QObject::connect(box, &QDoubleSpinBox::valueChanged, receiver, changed);
            }};
}

// The connected signals also fire when code changes a widget, so a caller that wants no callback
// blocks the widgets' signals first, as DialogPreferences::SetSettings does.
void PreferenceControl::Show(const QVariant& value) const
{
    show(value);
}

QVariant PreferenceControl::Read() const
{
    return read();
}

// The receiver is the connection's context: once it is destroyed, changed is no longer called.
void PreferenceControl::ConnectChanges(QObject* receiver, const std::function<void()>& changed) const
{
    connectChanges(receiver, changed);
}
