#pragma once

#include <optional>
#include <string>

// The user's autostart folder ($XDG_CONFIG_HOME/autostart, by default
// ~/.config/autostart), where the desktop finds what to start at login.
// Nothing is written through a symbolic link there: neither a link in place
// of the folder nor one in place of an entry is followed, and a folder of
// another user's, or one that others may write to, is not used.
namespace Autostart {

// Why it failed, if it did.
using Failure = std::optional<std::string>;

// Puts an entry of ours under fileName, atomically and with mode 0644,
// replacing only an earlier entry of ours; the folder is made, mode 0700,
// when missing.
Failure WriteEntry(const std::string& fileName, const std::string& contents);

// Removes the entry under fileName if it is ours; a missing one, or someone
// else's file, is left as it is, and that is no failure.
Failure RemoveEntry(const std::string& fileName);

}
