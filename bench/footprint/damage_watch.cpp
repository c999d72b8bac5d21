// SPDX-License-Identifier: GPL-3.0-or-later
// damage_watch TITLE SECONDS
// Waits for the top-level window named TITLE on the X server of $DISPLAY,
// then for SECONDS records what the server reports as drawn into it (the
// DAMAGE extension). Drawing comes in bursts, one per sample; everything
// drawn within 300 ms of the burst's start counts as one. Prints a summary:
// the bursts, the area each covered, and every rectangle drawn.
#include "WindowName.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Counted from a burst's first event, not its latest, so drawing that goes on without a pause is
// still split: events at 0, 200 and 400 ms make two bursts, the second starting at 400.
constexpr auto kBurst = std::chrono::milliseconds(300);

// The mapped window with this name among the root window's children or,
// where a window manager framed them, its children's children; or 0.
xcb_window_t FindWindow(xcb_connection_t* connection, xcb_window_t parent, const std::string& title, int depth = 2)
{
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr);
    if (!tree)
        return 0;
    xcb_window_t found = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    // The server lists children from the bottom of the stack to the top, so of several windows
    // with this name the lowest is taken.
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr);
        // A window can vanish between the tree query and this one; its missing reply then counts
        // as not viewable. Nothing below an unmapped window can be viewable either, so its whole
        // subtree is skipped.
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!viewable)
            continue;
        // The name is compared before going deeper, so a frame that bears the title itself wins
        // over the window inside it. From the root, depth 2 covers the children and depth 1 their
        // children, where the search ends.
        if (WindowName(connection, children[i]) == title)
            found = children[i];
        else if (depth > 1)
            found = FindWindow(connection, children[i], title, depth - 1);
    }
    std::free(tree);
    return found;
}

struct Burst
{
    std::vector<xcb_rectangle_t> rectangles;
};

// Marks pixels in a map of one byte each, so overlapping rectangles count once: two of 10 x 10,
// the second 5 px to the right, cover 150 px and not 200. A window of no size gives 0.
long CoveredArea(const std::vector<xcb_rectangle_t>& rectangles, int width, int height)
{
    std::vector<char> covered(size_t(width) * size_t(height), 0);
    for (const xcb_rectangle_t& r : rectangles) {
        // Clipped to the window, as a mark outside it would write beyond the map.
        for (int y = std::max(0, int(r.y)); y < std::min(height, r.y + r.height); ++y)
            for (int x = std::max(0, int(r.x)); x < std::min(width, r.x + r.width); ++x)
                covered[size_t(y) * size_t(width) + size_t(x)] = 1;
    }
    return long(std::count(covered.begin(), covered.end(), 1));
}

}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: damage_watch TITLE SECONDS\n");
        return 2;
    }
    const std::string title = argv[1];
    const auto seconds = std::chrono::seconds(std::atoi(argv[2]));
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "damage_watch: cannot reach the X server\n");
        return 1;
    }
    // This reply belongs to the connection's cache and must not be freed, unlike the others here.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!extension || !extension->present) {
        std::fprintf(stderr, "damage_watch: the X server has no DAMAGE extension\n");
        return 1;
    }
    // The extension wants its version negotiated before any other request; the answer itself is
    // not needed.
    std::free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    xcb_window_t window = 0;
    // 200 attempts 50 ms apart give the window about 10 s to appear, besides the time the queries
    // take.
    for (int attempt = 0; attempt < 200 && !window; ++attempt) {
        window = FindWindow(connection, root, title);
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!window) {
        std::fprintf(stderr, "damage_watch: no window named %s\n", title.c_str());
        return 1;
    }
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    // This first size is the reference for the areas and for noticing a resize. Without a reply it
    // is 0 x 0, and the shares below come out as 0.
    const int width = geometry ? geometry->width : 0;
    const int height = geometry ? geometry->height : 0;
    std::free(geometry);

    const xcb_damage_damage_t damage = xcb_generate_id(connection);
    // Raw rectangles report each drawing operation without the damage having to be subtracted in
    // between; the other levels stay silent about areas already damaged.
    xcb_damage_create(connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // Requests wait in a buffer on this side; unsent, this one would bring no events to poll for.
    xcb_flush(connection);

    std::vector<Burst> bursts;
    Clock::time_point burstStart;
    bool sizeChanged = false;
    const auto end = Clock::now() + seconds;
    pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (Clock::now() < end) {
        // Under a millisecond left truncates to 0, which would make the loop spin, and a negative
        // timeout would wait without end; hence at least 1.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        ::poll(&descriptor, 1, int(std::max<long long>(1, left)));
        // Empties the queue before the next poll, which sees only the socket and not events
        // already read from it.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            // The top bit marks events sent by another client and is masked off. The server
            // assigns the extension's first event number at run time, so it is added here.
            if ((event->response_type & ~0x80) == extension->first_event + XCB_DAMAGE_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                if (notify->geometry.width != width || notify->geometry.height != height)
                    sizeChanged = true;
                const auto now = Clock::now();
                if (bursts.empty() || now - burstStart > kBurst) {
                    bursts.emplace_back();
                    burstStart = now;
                }
                bursts.back().rectangles.push_back(notify->area);
            }
            std::free(event);
        }
        // A lost connection would make each poll return at once; what was recorded until then is
        // still summarised.
        if (xcb_connection_has_error(connection))
            break;
    }

    std::vector<long> areas;
    // Counts identical rectangles over all bursts together, ordered by x, then y, then size.
    std::map<std::tuple<int, int, int, int>, int> drawn;
    for (const Burst& burst : bursts) {
        areas.push_back(CoveredArea(burst.rectangles, width, height));
        for (const xcb_rectangle_t& r : burst.rectangles)
            ++drawn[{r.x, r.y, r.width, r.height}];
    }
    // The median and the largest are read by position below, so the order matters. Of an even
    // number the upper middle is taken: with 4 bursts, index 2.
    std::sort(areas.begin(), areas.end());
    const double windowArea = double(width) * double(height);
    const auto share = [windowArea](long area) { return windowArea > 0 ? 100.0 * double(area) / windowArea : 0.0; };
    std::printf("window %dx%d%s; %zu bursts of drawing in %lld s\n", width, height,
                sizeChanged ? " (its size changed meanwhile)" : ", its size never changed", bursts.size(),
                static_cast<long long>(seconds.count()));
    if (!areas.empty()) {
        std::printf("area drawn per burst: median %ld px (%.1f %% of the window), largest %ld px (%.1f %%)\n",
                    areas[areas.size() / 2], share(areas[areas.size() / 2]), areas.back(), share(areas.back()));
    }
    for (const auto& [rectangle, count] : drawn) {
        const auto& [x, y, w, h] = rectangle;
        std::printf("  %3d x %-3d at (%d, %d): %d times\n", w, h, x, y, count);
    }
    return 0;
}
