#pragma once

#include <QByteArray>
#include <QString>

// What a fake tool left behind: a file it wrote (empty while there is none),
// and whether the process of a pid it recorded has died. A killed child of
// the tool is reparented and a zombie until its new parent reaps it; dead is
// what counts.
QByteArray ReadWhenThere(const QString& path);
bool ProcessGone(const QByteArray& pid);
