// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the program in tests of the login item: copied to any folder,
// it finds its Resources folder as the program does.
//   autolaunch_probe add|remove APPLICATION-NAME
#include "platform/Global.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QCoreApplication::setApplicationName(QString::fromUtf8(argv[2]));
    Global::SetAutoLaunch(qstrcmp(argv[1], "add") == 0);
    return 0;
}
