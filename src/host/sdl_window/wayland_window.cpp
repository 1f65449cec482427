#include "host/sdl_window/wayland_window.hpp"

#include <linux/input-event-codes.h>
#include <sys/epoll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>
#include <optional>

#include "host/sdl_window/keyboard.hpp"
#include "host/window/window_picture.hpp"
#include "environment.hpp"
#include "pointer_arrow.hpp"
#include "shared_memory_buffers.hpp"
#include "title_bar.hpp"
#include "wayland_event_reader.hpp"
#include "wayland_keys.hpp"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace host::sdl_window {
namespace {

// The name of the program's desktop entry, by which desktops find its icon and name.
constexpr const char* app_id = "pentrail";
// The most keystrokes one key event makes: its own and its character's.
constexpr std::size_t most_keystrokes_of_a_key_event = 2;
constexpr std::int32_t millihertz_a_hertz = 1000;

template <typename Proxy>
std::uint32_t version_of(Proxy* proxy) {
    return wl_proxy_get_version(reinterpret_cast<wl_proxy*>(proxy));
}

// An output of the compositor: its scale and current mode, as it tells them.
struct Output {
    wl_output* output;
    std::int32_t scale = 1;
    Size mode{};
    std::int32_t refresh_mhz = 0;
};

// The compositor's globals that the window uses, bound as the registry announces them.
struct Globals {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;
    wl_seat* seat = nullptr;
    bool seat_has_keyboard = false;
    bool seat_has_pointer = false;
    std::list<Output> outputs;
};

// The connection to the compositor and the globals bound on it, all of them let go with it.
struct Connection {
    wl_display* display;
    wl_registry* registry;
    Globals globals;

    explicit Connection(wl_display* connected)
        : display(connected), registry(wl_display_get_registry(connected)) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

// The picture on an xdg_toplevel surface: sized as the compositor configures it (the first size
// the program's own, as large as fits the output comfortably), full screen on Alt+Enter, its
// buffers at the scale of the outputs it is on; the compositor's title bar where it draws one,
// else the window's own above the picture; the pointer an arrow of the window's own.
class WaylandWindow : public PolledOutput, private NativeWindow, private WindowCommands {
  public:
    // The window on `connection`, whose globals have a compositor, wl_shm, a shell and a seat
    // with a keyboard; none when the compositor does not configure it.
    static std::unique_ptr<WaylandWindow> open(std::unique_ptr<Connection> connection);
    ~WaylandWindow() override;
    WaylandWindow(const WaylandWindow&) = delete;
    WaylandWindow& operator=(const WaylandWindow&) = delete;

    void take_events(KeystrokeQueue& keys) override;
    bool is_closed() const override { return is_closed_; }
    int present_if_due(const pc::VideoAdapter& video) override {
        return picture_.present_if_due(video);
    }
    // The notices of the thread that reads the connection, and the keys' repeat.
    int event_fd() const override { return events_; }
    bool needs_polling() const override { return false; }

  private:
    explicit WaylandWindow(std::unique_ptr<Connection> connection);
    bool is_configured() const { return size_.width > 0; }
    // From the first configure on, a thread reads the connection as events come.
    void start_reading();

    static void configure_surface(void* window, xdg_surface* surface, std::uint32_t serial);
    static void configure_toplevel(void* window, xdg_toplevel*, std::int32_t width,
                                   std::int32_t height, wl_array* states);
    static void close(void* window, xdg_toplevel*) {
        static_cast<WaylandWindow*>(window)->is_closed_ = true;
    }
    static void enter_output(void* window, wl_surface*, wl_output* output);
    static void leave_output(void* window, wl_surface*, wl_output* output);
    static void configure_decoration(void* window, zxdg_toplevel_decoration_v1*,
                                     std::uint32_t mode) {
        static_cast<WaylandWindow*>(window)->is_decorated_ =
            mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
    }
    static void enter_pointer(void* window, wl_pointer* pointer, std::uint32_t serial, wl_surface*,
                              wl_fixed_t x, wl_fixed_t y) {
        static_cast<WaylandWindow*>(window)->arrow_->show(pointer, serial);
        move_pointer(window, pointer, 0, x, y);
    }
    static void leave_pointer(void* window, wl_pointer*, std::uint32_t, wl_surface*) {
        static_cast<WaylandWindow*>(window)->is_close_box_pressed_ = false;
    }
    static void move_pointer(void* window, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y);
    static void take_button(void* window, wl_pointer*, std::uint32_t serial, std::uint32_t,
                            std::uint32_t button, std::uint32_t state);

    void take_key_event(const KeyEvent& event, KeystrokeQueue& keys);
    // The scale of the outputs the window is on: the largest.
    std::int32_t output_scale() const;
    // Where the compositor draws no title bar, the window has its own, but not full screen.
    bool has_own_title_bar() const { return !is_decorated_ && !is_full_screen_; }
    // The size the program gives the window when the compositor leaves it to the program.
    Size own_size() const;

    // NativeWindow: the picture is painted into the buffer that is attached next.
    std::optional<Canvas> canvas() override;
    void show(Rectangle area) override;
    void set_title(const char* title) override;

    // WindowCommands.
    void save_picture() override { picture_.request_save(); }
    void switch_full_screen() override;

    // Let go last: every other object of the window's is the connection's.
    std::unique_ptr<Connection> connection_;
    wl_display* display_;
    Globals& globals_;
    wl_surface* surface_;
    xdg_surface* shell_surface_;
    xdg_toplevel* toplevel_;
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
    // Whether the compositor draws the window's title bar.
    bool is_decorated_ = false;
    SharedMemoryBuffers buffers_;
    WaylandKeys keys_;
    Keyboard keyboard_;
    // The seat's pointer, where it has one, where it is on the window, and whether its button
    // went down on the close box.
    wl_pointer* pointer_;
    std::unique_ptr<PointerArrow> arrow_;
    double pointer_x_ = 0;
    double pointer_y_ = 0;
    bool is_close_box_pressed_ = false;
    // The outputs the surface is on.
    std::list<wl_output*> entered_outputs_;
    // The size the compositor asked for in its last configure (0 where it leaves it to the
    // program), and whether full screen; applied at its xdg_surface.configure.
    Size asked_size_{};
    bool asked_full_screen_ = false;
    // The window's size in the compositor's coordinates, its picture's size at first, and its
    // size when not full screen once the compositor gave it one.
    Size size_{};
    Size first_picture_size_;
    std::optional<Size> windowed_size_;
    bool is_full_screen_ = false;
    std::int32_t buffer_scale_ = 1;
    // The buffers' size and the title bar's rows in them at the last canvas, and whether the
    // bar was painted and not shown since.
    Size buffer_size_{};
    int title_bar_rows_ = 0;
    bool is_title_bar_unshown_ = false;
    bool is_closed_ = false;
    WindowPicture picture_;
    std::unique_ptr<EventReader> event_reader_;
    int events_;
};

// The compositor asks whether the program still answers.
void answer_ping(void*, xdg_wm_base* shell, std::uint32_t serial) {
    xdg_wm_base_pong(shell, serial);
}

constexpr xdg_wm_base_listener shell_listener{answer_ping};

void take_output_geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t, const char*, const char*, std::int32_t) {}

void take_output_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                      std::int32_t height, std::int32_t refresh) {
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
        auto& output = *static_cast<Output*>(data);
        output.mode = {width, height};
        output.refresh_mhz = refresh;
    }
}

void take_output_done(void*, wl_output*) {}

void take_output_scale(void* data, wl_output*, std::int32_t scale) {
    static_cast<Output*>(data)->scale = scale;
}

void take_output_text(void*, wl_output*, const char*) {}

constexpr wl_output_listener output_listener{take_output_geometry, take_output_mode,
                                             take_output_done,     take_output_scale,
                                             take_output_text,     take_output_text};

void take_seat_capabilities(void* data, wl_seat*, std::uint32_t capabilities) {
    auto& globals = *static_cast<Globals*>(data);
    globals.seat_has_keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    globals.seat_has_pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
}

void take_seat_name(void*, wl_seat*, const char*) {}

constexpr wl_seat_listener seat_listener{take_seat_capabilities, take_seat_name};

template <typename Proxy>
Proxy* bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface,
            std::uint32_t offered, std::uint32_t wanted) {
    return static_cast<Proxy*>(
        wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void take_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                 std::uint32_t version) {
    auto& globals = *static_cast<Globals*>(data);
    const auto is = [interface](const wl_interface& wanted) {
        return std::strcmp(interface, wanted.name) == 0;
    };
    // wl_surface 4 damages in buffer pixels; wl_seat 4 tells the keys' repeat; wl_output 2 its
    // scale.
    if (is(wl_compositor_interface) && !globals.compositor) {
        globals.compositor =
            bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
    } else if (is(wl_shm_interface) && !globals.shm) {
        globals.shm = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
    } else if (is(xdg_wm_base_interface) && !globals.shell) {
        globals.shell = bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 1);
        xdg_wm_base_add_listener(globals.shell, &shell_listener, nullptr);
    } else if (is(zxdg_decoration_manager_v1_interface) && !globals.decorations) {
        globals.decorations = bind<zxdg_decoration_manager_v1>(
            registry, name, zxdg_decoration_manager_v1_interface, version, 1);
    } else if (is(wl_seat_interface) && !globals.seat) {
        globals.seat = bind<wl_seat>(registry, name, wl_seat_interface, version, 5);
        wl_seat_add_listener(globals.seat, &seat_listener, &globals);
    } else if (is(wl_output_interface)) {
        Output& output = globals.outputs.emplace_back(
            Output{bind<wl_output>(registry, name, wl_output_interface, version, 2)});
        wl_output_add_listener(output.output, &output_listener, &output);
    }
}

// An output that goes away leaves its proxy as it is: the window forgets it when the surface
// leaves it.
void forget_global(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener registry_listener{take_global, forget_global};

void ignore_bounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}

void ignore_capabilities(void*, xdg_toplevel*, wl_array*) {}

void ignore_axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}

void ignore_frame(void*, wl_pointer*) {}

void ignore_axis_kind(void*, wl_pointer*, std::uint32_t) {}

void ignore_axis_stop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}

void ignore_axis_steps(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

// The size of the first window: the framed picture at the whole-number scale that fits the
// first output comfortably.
Size first_size(const Globals& globals) {
    int scale = smallest_scale;
    if (!globals.outputs.empty()) {
        const Output& output = globals.outputs.front();
        scale = first_scale(output.mode.width / output.scale, output.mode.height / output.scale);
    }
    return {scale * framed_width, scale * framed_height};
}

FramePacer::Clock::duration refresh_interval_of_outputs(const Globals& globals) {
    const std::int32_t refresh_mhz =
        globals.outputs.empty() ? 0 : globals.outputs.front().refresh_mhz;
    return refresh_interval_of(refresh_mhz > 0 ? refresh_mhz / millihertz_a_hertz
                                               : default_refresh_rate);
}

Connection::~Connection() {
    for (const Output& output : globals.outputs) {
        wl_output_destroy(output.output);
    }
    if (globals.seat) {
        wl_seat_destroy(globals.seat);
    }
    if (globals.decorations) {
        zxdg_decoration_manager_v1_destroy(globals.decorations);
    }
    if (globals.shell) {
        xdg_wm_base_destroy(globals.shell);
    }
    if (globals.shm) {
        wl_shm_destroy(globals.shm);
    }
    if (globals.compositor) {
        wl_compositor_destroy(globals.compositor);
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
}

std::unique_ptr<WaylandWindow> WaylandWindow::open(std::unique_ptr<Connection> connection) {
    wl_display* display = connection->display;
    std::unique_ptr<WaylandWindow> window(new WaylandWindow(std::move(connection)));
    // The first configure comes after the first commit, which has no buffer.
    wl_surface_commit(window->surface_);
    while (!window->is_configured() && !window->is_closed_) {
        if (wl_display_dispatch(display) < 0) {
            return nullptr;
        }
    }
    window->start_reading();
    return window;
}

WaylandWindow::WaylandWindow(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)),
      display_(connection_->display),
      globals_(connection_->globals),
      surface_(wl_compositor_create_surface(globals_.compositor)),
      shell_surface_(xdg_wm_base_get_xdg_surface(globals_.shell, surface_)),
      toplevel_(xdg_surface_get_toplevel(shell_surface_)),
      buffers_(globals_.shm),
      keys_(wl_seat_get_keyboard(globals_.seat)),
      pointer_(globals_.seat_has_pointer ? wl_seat_get_pointer(globals_.seat) : nullptr),
      arrow_(pointer_ ? std::make_unique<PointerArrow>(globals_.compositor, globals_.shm)
                      : nullptr),
      first_picture_size_(first_size(globals_)),
      picture_(*this, refresh_interval_of_outputs(globals_)),
      events_(::epoll_create1(EPOLL_CLOEXEC)) {
    static constexpr wl_surface_listener surface_listener{enter_output, leave_output};
    static constexpr xdg_surface_listener shell_surface_listener{configure_surface};
    static constexpr xdg_toplevel_listener toplevel_listener{configure_toplevel, close,
                                                             ignore_bounds, ignore_capabilities};
    wl_surface_add_listener(surface_, &surface_listener, this);
    xdg_surface_add_listener(shell_surface_, &shell_surface_listener, this);
    static constexpr zxdg_toplevel_decoration_v1_listener decoration_listener{configure_decoration};
    static constexpr wl_pointer_listener pointer_listener{
        enter_pointer, leave_pointer,    move_pointer,     take_button,       ignore_axis,
        ignore_frame,  ignore_axis_kind, ignore_axis_stop, ignore_axis_steps, ignore_axis_steps};
    xdg_toplevel_add_listener(toplevel_, &toplevel_listener, this);
    if (pointer_) {
        wl_pointer_add_listener(pointer_, &pointer_listener, this);
    }
    xdg_toplevel_set_title(toplevel_, WindowUpdates::title);
    xdg_toplevel_set_app_id(toplevel_, app_id);
    // The compositor draws the title bar where it can.
    if (globals_.decorations) {
        decoration_ =
            zxdg_decoration_manager_v1_get_toplevel_decoration(globals_.decorations, toplevel_);
        zxdg_toplevel_decoration_v1_add_listener(decoration_, &decoration_listener, this);
        zxdg_toplevel_decoration_v1_set_mode(decoration_,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
}

WaylandWindow::~WaylandWindow() {
    // The reader stops before the objects whose events it reads go.
    event_reader_.reset();
    ::close(events_);
    if (pointer_) {
        if (version_of(pointer_) >= WL_POINTER_RELEASE_SINCE_VERSION) {
            wl_pointer_release(pointer_);
        } else {
            wl_pointer_destroy(pointer_);
        }
    }
    if (decoration_) {
        zxdg_toplevel_decoration_v1_destroy(decoration_);
    }
    xdg_toplevel_destroy(toplevel_);
    xdg_surface_destroy(shell_surface_);
    wl_surface_destroy(surface_);
}

void WaylandWindow::take_events(KeystrokeQueue& keys) {
    event_reader_->take_notice();
    keys_.take_due_repeats();
    // A connection that failed is a compositor gone: the window is closed.
    if (wl_display_dispatch_pending(display_) < 0) {
        is_closed_ = true;
    }
    wl_display_flush(display_);
    std::deque<KeyEvent>& events = keys_.events();
    // Keys beyond the room wait here.
    while (keys.room() >= most_keystrokes_of_a_key_event && !events.empty()) {
        take_key_event(events.front(), keys);
        events.pop_front();
    }
}

void WaylandWindow::start_reading() {
    event_reader_ = read_wayland_events(display_);
    for (const int fd : {event_reader_->notice_fd(), keys_.repeat_fd()}) {
        epoll_event watched{.events = EPOLLIN, .data = {.fd = fd}};
        ::epoll_ctl(events_, EPOLL_CTL_ADD, fd, &watched);
    }
}

void WaylandWindow::configure_toplevel(void* window, xdg_toplevel*, std::int32_t width,
                                       std::int32_t height, wl_array* states) {
    auto& self = *static_cast<WaylandWindow*>(window);
    self.asked_size_ = {width, height};
    self.asked_full_screen_ = false;
    const auto* state = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof *state; ++i) {
        self.asked_full_screen_ |= state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN;
    }
}

void WaylandWindow::configure_surface(void* window, xdg_surface* surface, std::uint32_t serial) {
    auto& self = *static_cast<WaylandWindow*>(window);
    xdg_surface_ack_configure(surface, serial);
    const bool is_asked = self.asked_size_.width > 0 && self.asked_size_.height > 0;
    if (is_asked && !self.asked_full_screen_) {
        self.windowed_size_ = self.asked_size_;
    }
    self.is_full_screen_ = self.asked_full_screen_;
    // A size left to the program is the window's own when not full screen, else as it is.
    self.size_ = is_asked                                         ? self.asked_size_
                 : !self.is_full_screen_ || !self.is_configured() ? self.own_size()
                                                                  : self.size_;
    self.picture_.need_whole_present();
}

void WaylandWindow::enter_output(void* window, wl_surface*, wl_output* output) {
    auto& self = *static_cast<WaylandWindow*>(window);
    self.entered_outputs_.push_back(output);
    self.picture_.need_whole_present();
}

void WaylandWindow::leave_output(void* window, wl_surface*, wl_output* output) {
    auto& self = *static_cast<WaylandWindow*>(window);
    self.entered_outputs_.remove(output);
    self.picture_.need_whole_present();
}

std::int32_t WaylandWindow::output_scale() const {
    std::int32_t scale = 1;
    for (const Output& output : globals_.outputs) {
        if (std::ranges::find(entered_outputs_, output.output) != entered_outputs_.end()) {
            scale = std::max(scale, output.scale);
        }
    }
    return scale;
}

Size WaylandWindow::own_size() const {
    if (windowed_size_) {
        return *windowed_size_;
    }
    const int title_bar_height = has_own_title_bar() ? title_bar::height : 0;
    return {first_picture_size_.width, first_picture_size_.height + title_bar_height};
}

void WaylandWindow::move_pointer(void* window, wl_pointer*, std::uint32_t, wl_fixed_t x,
                                 wl_fixed_t y) {
    auto& self = *static_cast<WaylandWindow*>(window);
    self.pointer_x_ = wl_fixed_to_double(x);
    self.pointer_y_ = wl_fixed_to_double(y);
}

void WaylandWindow::take_button(void* window, wl_pointer*, std::uint32_t serial, std::uint32_t,
                                std::uint32_t button, std::uint32_t state) {
    auto& self = *static_cast<WaylandWindow*>(window);
    if (button != BTN_LEFT || !self.has_own_title_bar()) {
        return;
    }
    const title_bar::Part part =
        title_bar::part_at(self.pointer_x_, self.pointer_y_, self.size_.width);
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
        if (part == title_bar::Part::bar) {
            xdg_toplevel_move(self.toplevel_, self.globals_.seat, serial);
        }
        self.is_close_box_pressed_ = part == title_bar::Part::close_box;
        return;
    }
    self.is_closed_ |= self.is_close_box_pressed_ && part == title_bar::Part::close_box;
    self.is_close_box_pressed_ = false;
}

std::optional<Canvas> WaylandWindow::canvas() {
    if (!is_configured()) {
        return std::nullopt;
    }
    // Buffers at the outputs' scale where the compositor takes a buffer scale (wl_surface 3).
    buffer_scale_ =
        version_of(surface_) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION ? output_scale() : 1;
    const Size size{size_.width * buffer_scale_, size_.height * buffer_scale_};
    const int title_bar_rows = has_own_title_bar() ? title_bar::height * buffer_scale_ : 0;
    if (size.height <= title_bar_rows) {
        return std::nullopt;
    }
    const std::optional<Canvas> whole = buffers_.canvas(size);
    if (!whole) {
        return std::nullopt;
    }
    // Buffers of a new size are made anew, and hold no bar yet; the other buffer copies it when
    // it catches up.
    if (title_bar_rows > 0 && (size != buffer_size_ || title_bar_rows != title_bar_rows_)) {
        title_bar::paint({whole->pixels, whole->width, title_bar_rows, whole->pitch},
                         buffer_scale_);
        is_title_bar_unshown_ = true;
    }
    buffer_size_ = size;
    title_bar_rows_ = title_bar_rows;
    return Canvas{whole->pixels + static_cast<std::ptrdiff_t>(title_bar_rows) * whole->pitch,
                  whole->width, whole->height - title_bar_rows, whole->pitch};
}

void WaylandWindow::show(Rectangle area) {
    if (version_of(surface_) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
        wl_surface_set_buffer_scale(surface_, buffer_scale_);
    }
    const Rectangle changed =
        is_title_bar_unshown_
            ? Rectangle{0, 0, buffer_size_.width, buffer_size_.height}
            : Rectangle{area.x, area.y + title_bar_rows_, area.width, area.height};
    is_title_bar_unshown_ = false;
    buffers_.show(surface_, changed);
    wl_display_flush(display_);
}

void WaylandWindow::set_title(const char* title) {
    xdg_toplevel_set_title(toplevel_, title);
    wl_display_flush(display_);
}

void WaylandWindow::switch_full_screen() {
    if (is_full_screen_) {
        xdg_toplevel_unset_fullscreen(toplevel_);
    } else {
        xdg_toplevel_set_fullscreen(toplevel_, nullptr);
    }
}

void WaylandWindow::take_key_event(const KeyEvent& event, KeystrokeQueue& keys) {
    if (event.kind == KeyEvent::Kind::release) {
        if (const auto keystroke = keyboard_.key_up(event.key)) {
            keys.push(*keystroke);
        }
        return;
    }
    keyboard_.press_in_window(event.key, event.modifiers, event.kind == KeyEvent::Kind::repeat,
                              *this, keys);
    if (event.character != 0) {
        if (const auto keystroke = keyboard_.text_input(event.character)) {
            keys.push(*keystroke);
        }
    }
}

}  // namespace

std::unique_ptr<PolledOutput> open_wayland_window() {
    if (is_set("DISPLAY") || !is_set("WAYLAND_DISPLAY") || !is_set("XDG_RUNTIME_DIR")) {
        return nullptr;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        return nullptr;
    }
    auto connection = std::make_unique<Connection>(display);
    const Globals& globals = connection->globals;
    wl_registry_add_listener(connection->registry, &registry_listener, &connection->globals);
    // The first round trip brings the globals, the second what the seat and outputs tell.
    const bool answered = wl_display_roundtrip(display) >= 0 && wl_display_roundtrip(display) >= 0;
    if (!answered || !globals.compositor || !globals.shm || !globals.shell ||
        !globals.seat_has_keyboard) {
        return nullptr;
    }
    return WaylandWindow::open(std::move(connection));
}

}  // namespace host::sdl_window
