#pragma once

#include "Autostart.h"

#include <string>

// A login item as the desktop keeps it: an autostart entry, named after the
// item, that starts the program inside an application bundle.
namespace LoginItem {

using Autostart::Failure;

// Adds, or brings up to date, the item for the bundle at bundlePath: its name
// is the bundle's name without ".app", its program Contents/MacOS/<name>.
// name receives the item's name.
Failure Make(const std::string& bundlePath, std::string& name);

// Removes the item of that name, if its entry is ours.
Failure Delete(const std::string& name);

}
