#include "host/sdl_window/window.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console_switch.hpp"
#include "environment.hpp"
#include "host/keys/utf8_decoder.hpp"
#include "wayland_probe.hpp"
#include "window_system.hpp"

namespace host::sdl_window {
namespace {

void discard_log_message(void*, int, SDL_LogPriority, const char*) {}

// SDL's keyboard events, and the most keystrokes that one of them makes: a text of up to
// SDL_TEXTINPUTEVENT_TEXT_SIZE - 1 bytes, each byte at most one character.
struct EventTypes {
    Uint32 first;
    Uint32 last;
};
constexpr EventTypes key_events{SDL_KEYDOWN, SDL_MOUSEMOTION - 1};
constexpr std::size_t most_keystrokes_of_an_event = SDL_TEXTINPUTEVENT_TEXT_SIZE - 1;
static_assert(KeystrokeQueue::capacity >= most_keystrokes_of_an_event);
// How many held-back key events become SDL's key events at a time: few, as the program takes
// only so many keystrokes at a time.
constexpr std::size_t held_key_events_taken_at_once = KeystrokeQueue::capacity;

constexpr bool is_within(EventTypes types, Uint32 type) {
    return type >= types.first && type <= types.last;
}

// Takes the oldest event waiting in SDL's queue whose type is within `types`.
bool take_event_within(EventTypes types, SDL_Event& event) {
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, types.first, types.last) == 1;
}

// Takes the oldest event waiting in SDL's queue.
bool take_event(SDL_Event& event) {
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
}

bool is_on_a_virtual_console() {
    const char* name = ::ttyname(0);
    return name && std::string_view(name).starts_with("/dev/tty") && std::strlen(name) > 8 &&
           name[8] >= '0' && name[8] <= '9';
}

// What the window is like under each video driver. At a Linux virtual console the picture
// takes the whole screen in the display's own mode, and the keys come from the console's own
// terminal, as at any terminal: SDL's input devices are readable by few users, and SDL would
// switch the console's keyboard off (flushing the keys typed ahead) to read them.
struct VideoDriver {
    const char* name;
    Uint32 window_mode;
    bool is_console;
};
constexpr VideoDriver x11{"x11", SDL_WINDOW_RESIZABLE, false};
constexpr VideoDriver wayland{"wayland", SDL_WINDOW_RESIZABLE, false};
constexpr VideoDriver virtual_console{"kmsdrm", SDL_WINDOW_FULLSCREEN_DESKTOP, true};

// The video drivers whose window system is there: asking the others only makes them complain.
std::vector<VideoDriver> reachable_drivers() {
    std::vector<VideoDriver> drivers;
    if (is_set("DISPLAY")) {
        drivers.push_back(x11);
    }
    if (is_set("WAYLAND_DISPLAY") && is_set("XDG_RUNTIME_DIR") && is_wayland_usable()) {
        drivers.push_back(wayland);
    }
    if (drivers.empty() && is_on_a_virtual_console()) {
        drivers.push_back(virtual_console);
    }
    return drivers;
}

// SDL leaves the console's keyboard as it is, so that its terminal gets the keys. SDL still sets
// the keyboard's mode again, which throws away what was typed and not yet read: that is read
// first, and kept for the keys.
void keep_the_console_keyboard(const VideoDriver& driver, Terminal& terminal) {
    if (driver.is_console) {
        ::setenv("SDL_INPUT_LINUX_KEEP_KBD", "1", 1);
        terminal.read_ahead();
    }
}

// While it lives, Xlib reads no table of compose sequences: SDL's X11 driver opens Xlib's own
// input method as it starts, which reads the locale's table (thousands of lines, a third of the
// time to the first window), for text the program never composes: its keys count by their
// position, each character comes from its own key. Compose(5)'s XCOMPOSEFILE names the table to
// read instead, an empty one; it is the program's own only meanwhile, and then as before.
class ComposeTableLeftUnread {
  public:
    ComposeTableLeftUnread() : before_(value_of(variable)) { ::setenv(variable, "/dev/null", 1); }
    ~ComposeTableLeftUnread() {
        if (before_) {
            ::setenv(variable, before_->c_str(), 1);
        } else {
            ::unsetenv(variable);
        }
    }
    ComposeTableLeftUnread(const ComposeTableLeftUnread&) = delete;
    ComposeTableLeftUnread& operator=(const ComposeTableLeftUnread&) = delete;

  private:
    static constexpr const char* variable = "XCOMPOSEFILE";
    static std::optional<std::string> value_of(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

    std::optional<std::string> before_;
};

// Starts SDL's video with `driver`; true when it started.
bool start_video(const VideoDriver& driver) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.name);
    std::optional<ComposeTableLeftUnread> compose_table_left_unread;
    if (std::string_view(driver.name) == x11.name) {
        compose_table_left_unread.emplace();
    }
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// The whole-number scale of the first window: as large as fits the screen comfortably.
int first_scale_on_the_screen() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return smallest_scale;
    }
    return first_scale(usable.w, usable.h);
}

FramePacer::Clock::duration refresh_interval_of_display(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int rate = SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0
                         ? mode.refresh_rate
                         : default_refresh_rate;
    return refresh_interval_of(rate);
}

// The code points of a UTF-8 text, which SDL delivers well formed.
template <typename Visit>
void for_each_code_point(const char* utf8, Visit visit) {
    Utf8Decoder decoder;
    for (const char* byte = utf8; *byte; ++byte) {
        if (const std::optional<char32_t> code_point =
                decoder.feed(static_cast<std::uint8_t>(*byte))) {
            visit(*code_point);
        }
    }
}

// A window system's server frees a client's window when the client's connection closes, and
// SDL_Quit would talk to a server that may no longer answer (stopped), waiting for ever: only
// the console's screen, which the kernel's own driver holds, is put back by SDL at exit.
void put_back_the_screen_at_exit(const VideoDriver& driver) {
    if (driver.is_console) {
        std::atexit(SDL_Quit);
    }
}

}  // namespace

std::unique_ptr<Window> Window::open(Terminal& terminal) {
    const std::vector<VideoDriver> drivers = reachable_drivers();
    if (drivers.empty()) {
        return nullptr;
    }
    SDL_LogSetOutputFunction(discard_log_message, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's surface is the window system's own framebuffer, updated only where the
    // picture changed; a renderer behind it would redraw and resend the whole window each time.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    for (const VideoDriver& driver : drivers) {
        keep_the_console_keyboard(driver, terminal);
        if (!start_video(driver)) {
            continue;
        }
        const int scale = first_scale_on_the_screen();
        SDL_Window* window =
            SDL_CreateWindow(WindowUpdates::title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             scale * framed_width, scale * framed_height,
                             driver.window_mode | SDL_WINDOW_ALLOW_HIGHDPI);
        std::unique_ptr<Presenter> presenter = window ? Presenter::for_window(window) : nullptr;
        if (presenter) {
            put_back_the_screen_at_exit(driver);
            hold_back_key_events(window);
            end_quietly_when_the_window_system_goes_away();
            std::unique_ptr<ConsoleSwitch> console_switch =
                driver.is_console
                    ? std::make_unique<ConsoleSwitch>(terminal.fd(), graphics_device_fd(window))
                    : nullptr;
            return std::unique_ptr<Window>(
                new Window(window, std::move(presenter), std::move(console_switch)));
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return nullptr;
}

Window::Window(SDL_Window* window, std::unique_ptr<Presenter> presenter,
               std::unique_ptr<ConsoleSwitch> console_switch)
    : window_(window),
      presenter_(std::move(presenter)),
      event_reader_(EventReader::for_window(window)),
      event_fd_(event_reader_ ? event_reader_->notice_fd() : window_system_fd(window)),
      picture_(*this, refresh_interval_of_display(window)),
      repeats_when_looked_at_(std::string_view(SDL_GetCurrentVideoDriver()) == "wayland"),
      console_switch_(std::move(console_switch)) {
    SDL_Event event;
    while (take_event_within(key_events, event)) {
        key_events_.push_back(event);
    }
    SDL_SetEventFilter(keep_key_event, this);
}

Window::~Window() {
    SDL_SetEventFilter(nullptr, nullptr);
    console_switch_.reset();
    event_reader_.reset();
    presenter_.reset();
    SDL_DestroyWindow(window_);
}

int Window::keep_key_event(void* window, SDL_Event* event) {
    if (!is_within(key_events, event->type)) {
        return 1;
    }
    static_cast<Window*>(window)->key_events_.push_back(*event);
    return 0;
}

int Window::present_if_due(const pc::VideoAdapter& video) {
    return console_switch_ && console_switch_->is_away() ? -1 : picture_.present_if_due(video);
}

void Window::take_events(KeystrokeQueue& keys) {
    if (event_reader_) {
        event_reader_->take_notice();
    }
    if (console_switch_ && console_switch_->answer_switches()) {
        picture_.need_whole_present();
    }
    do {
        if (key_events_.empty()) {
            take_held_key_events(held_key_events_taken_at_once, key_events_);
        }
        pump_if_events_may_wait();
        SDL_Event event;
        while (take_event(event)) {
            take_window_event(event);
        }
        // Keys beyond the room wait in the program's queue, and beyond that held back or in the
        // window system's.
        while (keys.room() >= most_keystrokes_of_an_event && !key_events_.empty()) {
            take_key_event(key_events_.front(), keys);
            key_events_.pop_front();
        }
    } while (keys.room() >= most_keystrokes_of_an_event && has_held_keys());
}

bool Window::has_events_waiting() const {
    return has_events_for_sdl() || has_held_keys();
}

bool Window::has_events_for_sdl() const {
    return may_have_unread_events_ || has_queued_events();
}

void Window::pump_if_events_may_wait() {
    // SDL's pump reads the connection each time: only where something came is it worth it.
    if (has_events_for_sdl() || needs_polling()) {
        SDL_PumpEvents();
        may_have_unread_events_ = false;
    }
}

void Window::take_window_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            is_closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            picture_.need_whole_present();
            break;
    }
}

void Window::take_key_event(const SDL_Event& event, KeystrokeQueue& keys) {
    if (console_switch_) {
        return;
    }
    switch (event.type) {
        case SDL_KEYDOWN:
            take_key_down(event.key, keys);
            break;
        case SDL_KEYUP:
            keys_held_.reset(event.key.keysym.scancode);
            if (const auto keystroke = keyboard_.key_up(event.key.keysym.scancode)) {
                keys.push(*keystroke);
            }
            break;
        case SDL_TEXTINPUT:
            take_text(event.text.text, keys);
            break;
        case SDL_KEYMAPCHANGED:
            read_key_positions_again();
            break;
    }
}

void Window::take_key_down(const SDL_KeyboardEvent& key, KeystrokeQueue& keys) {
    keys_held_.set(key.keysym.scancode);
    keyboard_.press_in_window(key.keysym.scancode, key.keysym.mod, key.repeat != 0, *this, keys);
}

void Window::take_text(const char* utf8, KeystrokeQueue& keys) {
    for_each_code_point(utf8, [&](char32_t code_point) {
        if (const auto keystroke = keyboard_.text_input(code_point)) {
            keys.push(*keystroke);
        }
    });
}

void Window::show(Rectangle area) {
    presenter_->show(area);
    may_have_unread_events_ = true;
}

void Window::set_title(const char* title) {
    SDL_SetWindowTitle(window_, title);
    set_latin1_title(window_, title);
    may_have_unread_events_ = true;
}

void Window::switch_full_screen() {
    const bool is_full_screen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, is_full_screen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    picture_.need_whole_present();
    may_have_unread_events_ = true;
}

}  // namespace host::sdl_window
