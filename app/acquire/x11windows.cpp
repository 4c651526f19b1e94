/*
 * Reads the X11 window tree through xcb on Qt's own connection. Collect walks the root's children
 * from topmost down and filters them by their attributes. For each one it finds the client window
 * carrying WM_STATE inside a window manager frame, drops minimised, tiny or untitled clients, and
 * records the frame, the client and the title. Rect and Raise act later on one window from that
 * list. Each reply is held in a Reply so its malloc'd memory is freed, and each public function
 * returns an empty result when there is no X11 connection.
 */
#include "app/acquire/x11windows.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// Replies and errors of xcb are malloc'd.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

constexpr int kTitleLength = 260;
constexpr std::uint32_t kIconicState = 3;
// How deep a window manager may nest the program's window in its frame.
constexpr int kFrameDepth = 3;

xcb_connection_t* Connection()
{
    // qGuiApp is null before the application exists, and the X11 interface is null on any other
    // platform.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    // With only_if_exists 0 the atom is created when missing; a missing reply gives XCB_ATOM_NONE.
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A property of up to maxLongs 32-bit units; null when the window is gone or
// has no such property.
Reply<xcb_get_property_reply_t> Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                         std::uint32_t maxLongs)
{
    xcb_generic_error_t* error = nullptr;
    // The error is freed whether or not one came back; a reply of type NONE means the property is
    // absent.
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, maxLongs), &error));
    std::free(error);
    if (!r || r->type == XCB_ATOM_NONE)
        return nullptr;
    return r;
}

struct Atoms {
    explicit Atoms(xcb_connection_t* c)
        : wmState(Atom(c, "WM_STATE")),
          netWmName(Atom(c, "_NET_WM_NAME")),
          utf8(Atom(c, "UTF8_STRING")),
          netWmState(Atom(c, "_NET_WM_STATE")),
          hidden(Atom(c, "_NET_WM_STATE_HIDDEN"))
    {
    }
    xcb_atom_t wmState, netWmName, utf8, netWmState, hidden;
};

// The window that carries WM_STATE at or below w: the program's window in a
// window manager's frame. Without a window manager there is none.
xcb_window_t FindClient(xcb_connection_t* c, const Atoms& atoms, xcb_window_t w, int depth)
{
    // A length of 0 asks only whether WM_STATE exists, without reading its data.
    if (Property(c, w, atoms.wmState, XCB_ATOM_ANY, 0))
        return w;
    // Depth counts the levels still allowed below w; with kFrameDepth 3, a frame and three levels
    // of descendants are searched.
    if (depth == 0)
        return XCB_WINDOW_NONE;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    if (!tree)
        return XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // Children are searched from the last, which is the topmost, so the topmost match wins.
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i)
        if (xcb_window_t client = FindClient(c, atoms, children[i], depth - 1))
            return client;
    return XCB_WINDOW_NONE;
}

bool IsIconic(xcb_connection_t* c, const Atoms& atoms, xcb_window_t w)
{
    // The first 32-bit value of WM_STATE is the state; fewer than 4 bytes is treated as not
    // iconic.
    if (Reply<xcb_get_property_reply_t> state = Property(c, w, atoms.wmState, atoms.wmState, 2))
        if (xcb_get_property_value_length(state.get()) >= 4) {
            std::uint32_t value;
            std::memcpy(&value, xcb_get_property_value(state.get()), 4);
            if (value == kIconicState)
                return true;
        }
    if (Reply<xcb_get_property_reply_t> net = Property(c, w, atoms.netWmState, XCB_ATOM_ATOM, 64)) {
        // The value length is in bytes, four per atom; at most 64 atoms are read.
        const int n = xcb_get_property_value_length(net.get()) / 4;
        const auto* list = static_cast<const xcb_atom_t*>(xcb_get_property_value(net.get()));
        for (int i = 0; i < n; ++i)
            if (list[i] == atoms.hidden)
                return true;
    }
    return false;
}

QString Title(xcb_connection_t* c, const Atoms& atoms, xcb_window_t w)
{
    // Room for the longest title in UTF-8.
    const std::uint32_t longs = kTitleLength;
    QString title;
    // 260 units of 32 bits are 1040 bytes, four for each of 260 characters. _NET_WM_NAME is
    // preferred; WM_NAME is decoded as UTF-8 only when typed so, otherwise as Latin-1.
    if (Reply<xcb_get_property_reply_t> net = Property(c, w, atoms.netWmName, atoms.utf8, longs)) {
        title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(net.get())),
                                  xcb_get_property_value_length(net.get()));
    } else if (Reply<xcb_get_property_reply_t> name = Property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, longs)) {
        const auto* text = static_cast<const char*>(xcb_get_property_value(name.get()));
        const int length = xcb_get_property_value_length(name.get());
        title = name->type == atoms.utf8 ? QString::fromUtf8(text, length) : QString::fromLatin1(text, length);
    }
    // The title is cut to 260 characters.
    return title.left(kTitleLength);
}
}  // namespace

namespace X11Windows {

bool IsAvailable()
{
    return QGuiApplication::platformName() == "xcb" && Connection();
}

std::uint32_t Root()
{
    xcb_connection_t* c = Connection();
    // The root of the first screen; 0 without a connection.
    return c ? xcb_setup_roots_iterator(xcb_get_setup(c)).data->root : 0;
}

std::vector<X11Window> Collect(int max)
{
    std::vector<X11Window> windows;
    xcb_connection_t* c = Connection();
    if (!c)
        return windows;
    const Atoms atoms(c);
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, Root()), nullptr));
    if (!tree)
        return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // The tree lists the bottom of the stacking order first.
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0 && static_cast<int>(windows.size()) < max;
         --i) {
        const xcb_window_t w = children[i];
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
        // Override-redirect windows, unmapped windows and input-only windows are skipped.
        if (!attributes || attributes->override_redirect || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        xcb_window_t client = FindClient(c, atoms, w, kFrameDepth);
        // Without a window manager no WM_STATE is found, and the top-level window stands for its
        // own client.
        if (client == XCB_WINDOW_NONE)
            client = w;
        if (IsIconic(c, atoms, client))
            continue;
        Reply<xcb_get_geometry_reply_t> inside(xcb_get_geometry_reply(c, xcb_get_geometry(c, client), nullptr));
        // The client's own size is tested, so frame decorations do not count: 5 x 5 passes, 4 x
        // 100 does not.
        if (!inside || inside->width <= 4 || inside->height <= 4)
            continue;
        QString title = Title(c, atoms, client);
        if (title.isEmpty())
            continue;
        // Only windows that pass every test count toward max.
        windows.push_back({w, client, title});
    }
    return windows;
}

std::optional<QRect> Rect(std::uint32_t window)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return std::nullopt;
    const xcb_window_t root = Root();
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!g)
        return std::nullopt;
    // The root is the whole display at the origin.
    if (window == root)
        return QRect(0, 0, g->width, g->height);
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
    if (!at)
        return std::nullopt;
    const int border = g->border_width;
    // Translating (0, 0) gives the inside's top-left on the root; the border is added on each
    // side. Example: inside at (100, 50), 300 x 200, border 2 gives (98, 48), 304 x 204.
    return QRect(at->dst_x - border, at->dst_y - border, g->width + 2 * border, g->height + 2 * border);
}

void Raise(const X11Window& window)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    // Checked: a window that went away gives an error here, not one that
    // reaches the program's event loop.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    // The request is checked, and whatever error returns is freed.
    std::free(xcb_request_check(c, xcb_configure_window_checked(c, window.client, XCB_CONFIG_WINDOW_STACK_MODE, &above)));
    if (window.client != window.id) {
        // A window manager raises its frames when asked to activate.
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = window.client;
        ev.type = Atom(c, "_NET_ACTIVE_WINDOW");
        ev.data.data32[0] = 2;  // from a pager: the window manager obeys
        ev.data.data32[1] = XCB_CURRENT_TIME;
        // The activation request goes to the root with the substructure masks, where a window
        // manager listens for it.
        std::free(xcb_request_check(
            c, xcb_send_event_checked(c, 0, Root(),
                                      XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                      reinterpret_cast<const char*>(&ev))));
    }
}

}  // namespace X11Windows
