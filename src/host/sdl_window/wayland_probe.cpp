/*
 * Finds out over a short-lived connection whether the compositor can carry a keyboard-driven
 * window. Registry and seat handlers, run inside two round trips, record what is announced in one
 * Offer on the caller's stack, and the answer is read from it afterwards. A failed connection or
 * round trip counts as unusable.
 */
#include "wayland_probe.hpp"

#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace host::sdl_window {
namespace {

// What the compositor's registry and its first seat announced.
struct Offer {
    bool has_compositor = false;
    bool has_shell = false;
    wl_seat* seat = nullptr;
    bool seat_has_keyboard = false;
};

void note_capabilities(void* data, wl_seat*, std::uint32_t capabilities) {
    // Once a keyboard was announced the flag stays set, even if a later event lacks it.
    static_cast<Offer*>(data)->seat_has_keyboard |=
        (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
}

void note_seat_name(void*, wl_seat*, const char*) {}

constexpr wl_seat_listener seat_listener{note_capabilities, note_seat_name};

void note_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                 std::uint32_t) {
    Offer& offer = *static_cast<Offer*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        offer.has_compositor = true;
    } else if (std::strcmp(interface, "xdg_wm_base") == 0) {
        offer.has_shell = true;
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !offer.seat) {
        // Only the first seat is bound, since its capabilities arrive as events on the bound
        // object; the other globals need only be seen. Version 1 already has that event.
        offer.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        wl_seat_add_listener(offer.seat, &seat_listener, &offer);
    }
}

void note_global_removed(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener registry_listener{note_global, note_global_removed};

struct DisplayDisconnect {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};

}  // namespace

bool is_wayland_usable() {
    const std::unique_ptr<wl_display, DisplayDisconnect> display(wl_display_connect(nullptr));
    if (!display) {
        return false;
    }
    Offer offer;
    wl_registry* registry = wl_display_get_registry(display.get());
    wl_registry_add_listener(registry, &registry_listener, &offer);
    // The first round trip brings the globals, the second the seat's capabilities.
    const bool answered =
        wl_display_roundtrip(display.get()) >= 0 && wl_display_roundtrip(display.get()) >= 0;
    // The proxies go before the display, which its unique_ptr disconnects on return.
    if (offer.seat) {
        wl_seat_destroy(offer.seat);
    }
    wl_registry_destroy(registry);
    return answered && offer.has_compositor && offer.has_shell && offer.seat_has_keyboard;
}

}  // namespace host::sdl_window
