// close-window TITLE: waits until a top-level window whose title holds TITLE shows on the X
// display and asks it to close, as a window manager does for the title bar's close button and
// Alt+F4 (the WM_DELETE_WINDOW protocol), again while it stays. Exits 0 when it asked, 1 when no
// such window came.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <xcb/xcb.h>

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string Title(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                  xcb_atom_t type) {
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr),
        &std::free);
    if (!reply)
        return std::string();
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// The mapped window below the root whose title holds `wanted`, or none.
xcb_window_t FindWindow(xcb_connection_t* connection, xcb_window_t root, const std::string& wanted,
                        xcb_atom_t netWmName, xcb_atom_t utf8) {
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    if (!tree)
        return XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), nullptr),
            &std::free);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        if (Title(connection, children[i], netWmName, utf8).find(wanted) != std::string::npos)
            return children[i];
    }
    return XCB_WINDOW_NONE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: close-window TITLE\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "close-window: no X display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t protocols = Atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = Atom(connection, "WM_DELETE_WINDOW");
    const xcb_atom_t netWmName = Atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
    // The request is repeated while the window stays: a program still busy starting up when the
    // first one arrives may not have taken it yet, and a window manager repeats it the same way
    // when a user presses the close button again.
    bool asked = false;
    for (int attempt = 0; attempt < 300; ++attempt) {
        const xcb_window_t window = FindWindow(connection, screen->root, argv[1], netWmName, utf8);
        if (window == XCB_WINDOW_NONE) {
            if (asked)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
        asked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    const int status = asked ? 0 : 1;
    xcb_disconnect(connection);
    if (status != 0)
        std::fprintf(stderr, "close-window: no window titled \"%s\" showed\n", argv[1]);
    return status;
}
