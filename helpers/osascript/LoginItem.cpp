/*
 * Registers the program inside an application bundle as an autostart entry, and removes such an
 * entry by item name. Make takes the name from the bundle path, checks the program path and then
 * the program itself, and writes only when all of that holds; Delete starts from the name alone.
 * Both get the file name from EntryFileName, so its mapping must stay the same for Delete to find
 * what Make wrote.
 */
#include "LoginItem.h"

#include "DesktopEntry.h"

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kBundleSuffix = ".app";
// Leaves room for ".desktop" and the temporary name's suffix within a
// file name's 255 bytes.
constexpr std::size_t kLongestName = 200;

bool IsRunnable(const std::string& path)
{
    // A folder can pass the X_OK test as well, hence the check for a regular file; stat follows
    // symbolic links, so a link to a program counts.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> NameOfBundle(const std::string& bundlePath)
{
    const std::size_t slash = bundlePath.rfind('/');
    const std::string base = slash == std::string::npos ? bundlePath : bundlePath.substr(slash + 1);
    // The name must be longer than the suffix, so a bare ".app" is refused, as is a path ending in
    // '/', which leaves base empty. "/opt/Foo.app" gives "Foo".
    if (base.size() <= kBundleSuffix.size() || base.compare(base.size() - kBundleSuffix.size(), std::string::npos,
                                                            kBundleSuffix) != 0)
        return std::nullopt;
    return base.substr(0, base.size() - kBundleSuffix.size());
}

// Letters, digits and '_' stay, every other byte becomes '-': so the item
// "Kestrova Lite" and the bundle "Kestrova-Lite.app" meet in one entry, and
// nothing in a name reaches outside the folder or hides the entry.
std::optional<std::string> EntryFileName(const std::string& name)
{
    if (name.empty() || name.size() > kLongestName)
        return std::nullopt;
    std::string fileName;
    for (const char c : name) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        fileName += kept ? c : '-';
    }
    return fileName + ".desktop";
}

}

LoginItem::Failure LoginItem::Make(const std::string& bundlePath, std::string& name)
{
    const std::optional<std::string> bundleName = NameOfBundle(bundlePath);
    if (!bundleName)
        return bundlePath + " is not an application bundle (a folder named <name>.app)";
    const std::string program = bundlePath + "/Contents/MacOS/" + *bundleName;
    if (const std::optional<std::string> problem = DesktopEntry::ProblemWithProgram(program))
        return "no desktop can be trusted to start " + program + ": " + *problem;
    if (!IsRunnable(program))
        return "there is no program to start at " + program;
    const std::optional<std::string> fileName = EntryFileName(*bundleName);
    // NameOfBundle never returns an empty name, so length is the only ground for refusal left
    // here.
    if (!fileName)
        return "the bundle's name is too long for a login item";
    name = *bundleName;
    return Autostart::WriteEntry(*fileName, DesktopEntry::LoginItemEntry(name, program));
}

LoginItem::Failure LoginItem::Delete(const std::string& name)
{
    const std::optional<std::string> fileName = EntryFileName(name);
    if (!fileName)
        return "\"" + name + "\" cannot be the name of a login item";
    return Autostart::RemoveEntry(*fileName);
}
