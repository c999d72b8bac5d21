// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace Global {

// The bundle's Resources folder, beside the folder of the executable. It is
// not checked for existence: a missing folder shows up as missing files.
QString ResourcesFolder();

}
