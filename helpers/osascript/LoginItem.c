/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "LoginItem.h"

#include "Autostart.h"
#include "DesktopEntry.h"

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char BundleSuffix[] = ".app";
// Leaves room for ".desktop" and the temporary name's suffix within a
// file name's 255 bytes.
enum { LongestName = 200 };

static bool IsRunnable(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode) && access(path, X_OK) == 0;
}

// Appends the name of the bundle at bundlePath; false when it is not one.
static bool AppendNameOfBundle(const char* bundlePath, TextBuffer* name)
{
    const char* slash = strrchr(bundlePath, '/');
    const char* base = slash ? slash + 1 : bundlePath;
    const size_t length = strlen(base);
    const size_t suffixLength = sizeof BundleSuffix - 1;
    if (length <= suffixLength || memcmp(base + length - suffixLength, BundleSuffix, suffixLength) != 0)
        return false;
    TextBufferAppend(name, base, length - suffixLength);
    return true;
}

// Letters, digits and '_' stay, every other byte becomes '-': so the item
// "Kestrova Lite" and the bundle "Kestrova-Lite.app" meet in one entry, and
// nothing in a name reaches outside the folder or hides the entry. False
// for a name that cannot be one.
static bool AppendEntryFileName(const char* name, TextBuffer* fileName)
{
    const size_t length = strlen(name);
    if (length == 0 || length > LongestName)
        return false;
    for (const char* c = name; *c; ++c) {
        const bool kept = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_';
        TextBufferAppendChar(fileName, kept ? *c : '-');
    }
    TextBufferAppendText(fileName, ".desktop");
    return true;
}

static bool MakeForProgram(const char* bundleName, const char* program, TextBuffer* name, TextBuffer* failure)
{
    const char* problem = DesktopEntryProblemWithProgram(program);
    if (problem) {
        TextBufferAppendFormat(failure, "no desktop can be trusted to start %s: %s", program, problem);
        return false;
    }
    if (!IsRunnable(program)) {
        TextBufferAppendFormat(failure, "there is no program to start at %s", program);
        return false;
    }
    TextBuffer fileName = TEXT_BUFFER_INIT;
    bool made = false;
    if (AppendEntryFileName(bundleName, &fileName)) {
        TextBuffer entry = TEXT_BUFFER_INIT;
        DesktopEntryLoginItemEntry(bundleName, program, &entry);
        made = AutostartWriteEntry(TextBufferText(&fileName), TextBufferText(&entry), entry.length, failure);
        TextBufferRelease(&entry);
    } else {
        TextBufferAppendText(failure, "the bundle's name is too long for a login item");
    }
    TextBufferRelease(&fileName);
    if (made)
        TextBufferAppendText(name, bundleName);
    return made;
}

bool LoginItemMake(const char* bundlePath, TextBuffer* name, TextBuffer* failure)
{
    TextBuffer bundleName = TEXT_BUFFER_INIT;
    if (!AppendNameOfBundle(bundlePath, &bundleName)) {
        TextBufferAppendFormat(failure, "%s is not an application bundle (a folder named <name>.app)", bundlePath);
        return false;
    }
    TextBuffer program = TEXT_BUFFER_INIT;
    TextBufferAppendFormat(&program, "%s/Contents/MacOS/%s", bundlePath, TextBufferText(&bundleName));
    const bool made = MakeForProgram(TextBufferText(&bundleName), TextBufferText(&program), name, failure);
    TextBufferRelease(&program);
    TextBufferRelease(&bundleName);
    return made;
}

bool LoginItemDelete(const char* name, TextBuffer* failure)
{
    TextBuffer fileName = TEXT_BUFFER_INIT;
    bool deleted = false;
    if (AppendEntryFileName(name, &fileName))
        deleted = AutostartRemoveEntry(TextBufferText(&fileName), failure);
    else
        TextBufferAppendFormat(failure, "\"%s\" cannot be the name of a login item", name);
    TextBufferRelease(&fileName);
    return deleted;
}
