// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleTree.h"

#include <QAccessible>
#include <QObject>

namespace {

QString Text(QObject* object, QAccessible::Text text)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(text) : QStringLiteral("<no interface>");
}

bool NeedsAName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::StaticText:
    case QAccessible::Graphic:
    case QAccessible::Animation:
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
        return true;
    default:
        return false;
    }
}

// Fields whose own name is their value, or only part of a sentence.
bool NeedsALabel(QAccessible::Role role)
{
    return role == QAccessible::ComboBox || role == QAccessible::SpinBox;
}

void Walk(QAccessibleInterface* face, QStringList& bad)
{
    if (!face || face->state().invisible)
        return;
    const QAccessible::Role role = face->role();
    const QString name = face->text(QAccessible::Name);
    const QString who = face->object() ? face->object()->objectName() : QStringLiteral("<no object>");
    if (NeedsAName(role) && (name.isEmpty() || name == QLatin1String("TextLabel") || name.trimmed() != name))
        bad << who + QStringLiteral(": \"") + name + QLatin1Char('"');
    if (NeedsALabel(role) && face->relations(QAccessible::Label).isEmpty())
        bad << who + QStringLiteral(": no label");
    // A combo box's children are its list, which has its own names.
    if (role == QAccessible::ComboBox)
        return;
    for (int i = 0; i < face->childCount(); ++i)
        Walk(face->child(i), bad);
}

}

QString AccessibleName(QObject* object)
{
    return Text(object, QAccessible::Name);
}

QString AccessibleDescription(QObject* object)
{
    return Text(object, QAccessible::Description);
}

QStringList LabelledBy(QObject* object)
{
    QStringList names;
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object)) {
        for (const auto& [label, relation] : face->relations(QAccessible::Label))
            names << label->text(QAccessible::Name);
    }
    return names;
}

QStringList BadlyNamed(QObject* window)
{
    // A window that is not there, or not shown, has nothing to walk and
    // would pass as one where everything is well named.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window);
    if (!face)
        return {QStringLiteral("<no window>")};
    if (face->state().invisible)
        return {QStringLiteral("<window not shown>")};
    QStringList bad;
    Walk(face, bad);
    return bad;
}
