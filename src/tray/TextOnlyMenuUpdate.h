// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>

class QAction;
class QMenu;

// Qt's D-Bus menu sends a StatusNotifierItem host each entry whose text
// changed whole, its picture encoded as PNG anew: four encodings a sample
// for the figures' colour markers, which never change, a fifth of the
// program's own work a sample there. A host keeps whatever an update leaves
// out, so a marker made here is left out of the update of an entry whose
// text alone changed; asked for the menu, the host gets it as before, and
// so does every painting of it.
class TextOnlyMenuUpdate : public QObject
{
    Q_OBJECT

public:
    // Follows the entries of menu, as its child.
    explicit TextOnlyMenuUpdate(QMenu* menu);

    // The same picture, in the form that an update of its entry's text
    // leaves out.
    static QIcon Marker(const QIcon& picture);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The entry's picture, by its cache key, as the menu last took it.
    QHash<const QAction*, qint64> pictures;
};
