// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cgroups.h"
#include "common/TextFields.h"

#include <charconv>
#include <initializer_list>

namespace {

// Runs of blanks yield no empty words, so a word's index is its field number. The words are views
// into the line and must not outlive its text.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        line.remove_prefix(start);
        const std::size_t end = line.find(' ');
        words.push_back(line.substr(0, end));
        line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    }
    return words;
}

// mountinfo writes blanks, tabs, newlines and backslashes in paths as octal
// escapes.
std::string Unescaped(std::string_view path)
{
    std::string plain;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const bool escape = path[i] == '\\' && i + 3 < path.size() && path[i + 1] >= '0' && path[i + 1] <= '3'
            && path[i + 2] >= '0' && path[i + 2] <= '7' && path[i + 3] >= '0' && path[i + 3] <= '7';
        if (escape) {
            plain += static_cast<char>((path[i + 1] - '0') * 64 + (path[i + 2] - '0') * 8 + (path[i + 3] - '0'));
            i += 3;
        } else {
            plain += path[i];
        }
    }
    return plain;
}

// Compares whole items, so "memory" is not found in a list that merely has a longer name starting
// with it. An empty list has no items, not even an empty one.
bool ListHas(std::string_view list, std::string_view item)
{
    while (!list.empty()) {
        const std::size_t end = list.find(',');
        if (list.substr(0, end) == item)
            return true;
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    }
    return false;
}

// Finds a mount by its file system type and super block options.
template <typename Accept> std::optional<Tarnwell::CgroupMount> FindMount(std::string_view mountInfo, Accept accept)
{
    std::optional<Tarnwell::CgroupMount> found;
    HelperText::ForEachLine(mountInfo, [&](std::string_view line) {
        if (found)
            return;
        const std::vector<std::string_view> words = Words(line);
        std::size_t separator = 6;
        while (separator < words.size() && words[separator] != "-")
            ++separator;
        if (separator + 3 >= words.size())
            return;
        if (accept(words[separator + 1], words[separator + 3]))
            found = Tarnwell::CgroupMount{Unescaped(words[3]), Unescaped(words[4])};
    });
    return found;
}

// Kernel files end their number with a newline, which is taken off first. What remains must be
// digits to the end and fit in 64 bits; empty text, a sign or an overflow gives none.
std::optional<std::uint64_t> Number(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The cgroup path below the mount's top, without a leading slash, or none
// when the mount does not show the cgroup.
std::optional<std::string_view> BelowMountRoot(std::string_view root, std::string_view path)
{
    // Every path starts with the slash that is the whole root here, so it is emptied; otherwise
    // the check below would miss the slash after the prefix.
    if (root == "/")
        root = {};
    if (path.substr(0, root.size()) != root)
        return std::nullopt;
    path.remove_prefix(root.size());
    // The prefix must end at a folder boundary: root "/user" is a prefix of "/user.slice", but
    // that is another cgroup. A path equal to the root leaves nothing and passes.
    if (!path.empty() && path.front() != '/')
        return std::nullopt;
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

}

std::optional<Tarnwell::CgroupMount> Tarnwell::FindUnifiedMount(std::string_view mountInfo)
{
    return FindMount(mountInfo, [](std::string_view type, std::string_view) { return type == "cgroup2"; });
}

std::optional<Tarnwell::CgroupMount> Tarnwell::FindControllerMount(std::string_view mountInfo,
                                                                   std::string_view controller)
{
    return FindMount(mountInfo, [controller](std::string_view type, std::string_view options) {
        return type == "cgroup" && ListHas(options, controller);
    });
}

std::optional<std::string> Tarnwell::UnifiedCgroupPath(std::string_view selfCgroup)
{
    // An empty controller name selects the v2 line.
    return ControllerCgroupPath(selfCgroup, {});
}

std::optional<std::string> Tarnwell::ControllerCgroupPath(std::string_view selfCgroup, std::string_view controller)
{
    // Lines read "hierarchy-ID:controller-list:path"; the v2 line has ID 0
    // and an empty list.
    std::optional<std::string> found;
    HelperText::ForEachLine(selfCgroup, [&](std::string_view line) {
        const std::size_t first = line.find(':');
        // Without the test, npos + 1 would wrap to 0 and search the line from its start.
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (found || second == std::string_view::npos)
            return;
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const bool matches = controller.empty() ? id == "0" && controllers.empty() : ListHas(controllers, controller);
        // Only the first two colons divide the line, so a path with colons stays whole: "0::/a:b"
        // gives "/a:b".
        if (matches)
            found = std::string(line.substr(second + 1));
    });
    return found;
}

std::vector<std::string> Tarnwell::CgroupFolders(const CgroupMount& mount, std::string_view cgroupPath)
{
    const std::optional<std::string_view> below = BelowMountRoot(mount.root, cgroupPath);
    if (!below)
        return {};
    std::vector<std::string> folders;
    std::string_view rest = *below;
    for (;;) {
        // For "a/b" mounted at /sys/fs/cgroup the rounds add /sys/fs/cgroup/a/b, /sys/fs/cgroup/a
        // and /sys/fs/cgroup. The mount point comes last and ends the loop, so a visible cgroup
        // yields at least one folder.
        folders.push_back(rest.empty() ? mount.point : mount.point + "/" + std::string(rest));
        if (rest.empty())
            return folders;
        const std::size_t slash = rest.rfind('/');
        rest = rest.substr(0, slash == std::string_view::npos ? 0 : slash);
    }
}

std::vector<std::string> Tarnwell::ReclaimCandidates(const CgroupMount& mount, std::string_view cgroupPath)
{
    std::vector<std::string> folders = CgroupFolders(mount, cgroupPath);
    // The own cgroup is at the front and goes only if an ancestor remains; an empty list stays
    // empty.
    if (folders.size() > 1)
        folders.erase(folders.begin());
    return {folders.rbegin(), folders.rend()};
}

std::optional<std::uint64_t> Tarnwell::ParseCgroupLimit(std::string_view text)
{
    if (text == "max" || text == "max\n")
        return std::nullopt;
    return Number(text);
}

std::optional<std::uint64_t> Tarnwell::ParseCgroupUsage(std::string_view text)
{
    return Number(text);
}

std::optional<std::uint64_t> Tarnwell::ParseCgroupFileLists(std::string_view stat)
{
    std::optional<std::uint64_t> active;
    std::optional<std::uint64_t> inactive;
    HelperText::ForEachField(stat, ' ', [&](std::string_view name, std::string_view value) {
        if (name == "active_file")
            active = Number(value);
        else if (name == "inactive_file")
            inactive = Number(value);
    });
    // One list alone would understate the cache, so both fields must be there and readable.
    if (!active || !inactive)
        return std::nullopt;
    return *active + *inactive;
}

std::vector<Tarnwell::LimitFiles> Tarnwell::MemoryLimitFiles(std::string_view mountInfo, std::string_view selfCgroup)
{
    std::vector<LimitFiles> files;
    const auto add = [&files](const std::optional<CgroupMount>& mount, const std::optional<std::string>& path,
                              std::initializer_list<const char*> limits, const char* usage) {
        if (!mount || !path)
            return;
        for (const std::string& folder : CgroupFolders(*mount, *path)) {
            for (const char* limit : limits)
                files.push_back({folder + "/" + limit, folder + "/" + usage});
        }
    };
    // Over memory.high the kernel does not kill but throttles every fault
    // of the cgroup's tasks, the tool's among them, until it misses its
    // deadline; so that limit counts as much as memory.max.
    add(FindUnifiedMount(mountInfo), UnifiedCgroupPath(selfCgroup), {"memory.max", "memory.high"}, "memory.current");
    add(FindControllerMount(mountInfo, "memory"), ControllerCgroupPath(selfCgroup, "memory"), {"memory.limit_in_bytes"},
        "memory.usage_in_bytes");
    return files;
}
