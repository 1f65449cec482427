/*
 * Opens an SDL window, feeds its keyboard events to a keystroke queue and draws the video
 * adapter's picture in it. Window::open tries the reachable video drivers in turn and returns the
 * first window that gets a renderer, or null. After that the caller alternates take_events, which
 * collects keystrokes and notes when a redraw is needed, with present_if_due, which draws at most
 * once a refresh interval. Drawing runs from the adapter's pixels to a texture of the same size,
 * then to a whole-number enlargement, then to the centred 4:3 rectangle inside the border.
 */
#include "host/window/window.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/window/window_system.hpp"

namespace host {
namespace {

struct Rgb {
    std::uint8_t red, green, blue;
};

// The sixteen colour numbers as the PC's colour graphics adapters show them.
constexpr std::array<Rgb, 16> colours = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The picture as its monitor showed it: 4:3, each pixel 1.2 times as tall as wide, inside a
// border as wide as 16 pixels on every side.
constexpr int shown_width = 320;
constexpr int shown_height = 240;
// With the border the picture measures 320 + 2 * 16 = 352 by 240 + 2 * 16 = 272 units; window
// sizes and scales are computed from these totals.
constexpr int border = 16;
constexpr int smallest_scale = 3;
constexpr double comfortable_share_of_screen = 0.85;
constexpr int default_refresh_rate = 60;

// Packs a colour number as 0xAARRGGBB, fully opaque, to match the ARGB8888 texture: colour 6 gives
// 0xFFAA5500. The number indexes the table directly, so it must be 0 to 15.
std::uint32_t argb_of(std::uint8_t colour) {
    const Rgb rgb = colours[colour];
    return 0xFF000000u | static_cast<std::uint32_t>(rgb.red) << 16 |
           static_cast<std::uint32_t>(rgb.green) << 8 | rgb.blue;
}

void discard_log_message(void*, int, SDL_LogPriority, const char*) {}

// A variable that exists but is empty counts as not set.
bool is_set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Standard input must be a terminal named /dev/tty plus a digit. The prefix is 8 characters long,
// so name[8] is the first one after it: /dev/tty1 passes, while /dev/ttyS0 and /dev/pts/0 do not.
bool is_on_a_virtual_console() {
    const char* name = ::ttyname(0);
    return name && std::string_view(name).starts_with("/dev/tty") && std::strlen(name) > 8 &&
           name[8] >= '0' && name[8] <= '9';
}

// The video drivers whose window system is there: asking the others only makes them complain.
std::vector<const char*> reachable_drivers() {
    std::vector<const char*> drivers;
    if (is_set("DISPLAY")) {
        drivers.push_back("x11");
    }
    if (is_set("WAYLAND_DISPLAY") && is_set("XDG_RUNTIME_DIR")) {
        drivers.push_back("wayland");
    }
    // The console driver is only a fallback for when neither window system was found. The order of
    // the list is the order in which open tries the drivers.
    if (drivers.empty() && is_on_a_virtual_console()) {
        drivers.push_back("kmsdrm");
    }
    return drivers;
}

// The whole-number scale of the first window: as large as fits the screen comfortably.
int first_scale() {
    // Needs the video subsystem running, as it asks for the first display's usable area. For 2560
    // x 1440 the limits are 2176 x 1224: scale 4 needs 1408 x 1088 and fits, scale 5 needs 1360
    // rows and does not, so the result is 4. A small screen still gets smallest_scale.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return smallest_scale;
    }
    const double width = usable.w * comfortable_share_of_screen;
    const double height = usable.h * comfortable_share_of_screen;
    int scale = smallest_scale;
    while ((scale + 1) * (shown_width + 2 * border) <= width &&
           (scale + 1) * (shown_height + 2 * border) <= height) {
        ++scale;
    }
    return scale;
}

std::chrono::steady_clock::duration refresh_interval_of(SDL_Window* window) {
    SDL_DisplayMode mode{};
    // A rate of 0 means SDL does not know it; the default then also keeps the division below from
    // dividing by zero.
    const int rate = SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0
                         ? mode.refresh_rate
                         : default_refresh_rate;
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / rate));
}

// The 4:3 rectangle of the picture, centred in an output of `width` x `height` pixels with the
// border around it.
SDL_Rect picture_rectangle(int width, int height) {
    // The tighter direction decides. For 1920 x 1080 the fits are about 5.45 and 3.97, so the
    // picture is 1270 x 952 at (325, 64). The lower bound of 1 keeps a tiny window from giving an
    // empty rectangle.
    const double fit = std::min(width / double(shown_width + 2 * border),
                                height / double(shown_height + 2 * border));
    const int w = std::max(1, static_cast<int>(shown_width * fit));
    const int h = std::max(1, static_cast<int>(shown_height * fit));
    return {(width - w) / 2, (height - h) / 2, w, h};
}

// The code points of a UTF-8 text, which SDL delivers well formed.
template <typename Visit>
void for_each_code_point(const char* utf8, Visit visit) {
    const auto* byte = reinterpret_cast<const unsigned char*>(utf8);
    while (*byte) {
        // The lead byte tells the length, and the mask strips its length bits. For C3 A9 the
        // length is 2, C3 & 1F is 3, and 3 << 6 | 29 gives E9, the letter é.
        const int length = *byte < 0x80 ? 1 : *byte < 0xE0 ? 2 : *byte < 0xF0 ? 3 : 4;
        char32_t code_point = length == 1 ? *byte : *byte & (0x3F >> (length - 1));
        for (int i = 1; i < length && byte[i]; ++i) {
            code_point = code_point << 6 | (byte[i] & 0x3F);
        }
        visit(code_point);
        // Steps byte by byte and stops at the terminator, so a sequence cut short cannot carry the
        // pointer past the end of the text.
        for (int i = 0; i < length && *byte; ++i) {
            ++byte;
        }
    }
}

// SDL and the window-system libraries below it print their complaints to standard error, and
// the program's only text is its report: from the first probe on, their messages go nowhere.
void silence_standard_error() {
    // Replaces descriptor 2 for the whole process and does not restore it; if the null device
    // cannot be opened, standard error stays as it was.
    const int null_device = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_device >= 0) {
        ::dup2(null_device, 2);
        ::close(null_device);
    }
}

}  // namespace

std::unique_ptr<Window> Window::open() {
    const std::vector<const char*> drivers = reachable_drivers();
    if (drivers.empty()) {
        return nullptr;
    }
    silence_standard_error();
    SDL_LogSetOutputFunction(discard_log_message, nullptr);
    // The hints must be set before SDL starts up. This one keeps SDL from turning interrupt and
    // terminate signals into quit events; the next leaves the pacing to present_if_due, so that
    // presenting does not wait for the display.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    for (const char* driver : drivers) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            continue;
        }
        const int scale = first_scale();
        SDL_Window* window = SDL_CreateWindow(
            "PENTRAIL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
            scale * (shown_width + 2 * border), scale * (shown_height + 2 * border),
            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        // Render-target support is required because present draws the enlarged picture into a
        // texture first.
        SDL_Renderer* renderer =
            window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE) : nullptr;
        if (renderer) {
            std::atexit(SDL_Quit);
            return std::unique_ptr<Window>(new Window(window, renderer));
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        // Shuts the video subsystem down so that the next pass can start it with another driver.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return nullptr;
}

Window::Window(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window),
      renderer_(renderer),
      picture_(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 pc::surface_width, pc::surface_height)),
      event_fd_(window_system_fd(window)),
      refresh_interval_(refresh_interval_of(window)) {
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
}

Window::~Window() {
    // Textures belong to the renderer and the renderer to the window, so they are destroyed in
    // that order.
    SDL_DestroyTexture(scaled_);
    SDL_DestroyTexture(picture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

void Window::take_events(KeystrokeQueue& keys) {
    SDL_Event event;
    // Events are handled strictly in SDL's order: a text input takes the scan code that the key
    // press before it left in keyboard_.
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                is_closed_ = true;
                break;
            case SDL_KEYDOWN:
                take_key_down(event.key, keys);
                break;
            case SDL_KEYUP:
                // Releasing Alt can complete a character code typed on the keypad: Alt with 6 and
                // 5 gives code 65.
                if (const auto keystroke = keyboard_.key_up(event.key.keysym.scancode)) {
                    keys.push(*keystroke);
                }
                break;
            case SDL_TEXTINPUT:
                take_text(event.text.text, keys);
                break;
            case SDL_WINDOWEVENT:
                needs_present_ = true;
                break;
        }
    }
}

void Window::take_key_down(const SDL_KeyboardEvent& key, KeystrokeQueue& keys) {
    const auto keystroke = keyboard_.key_down(key.keysym.scancode, key.keysym.mod);
    // Alt+Enter never reaches the queue. Its auto-repeats are swallowed too, or holding the keys
    // would flip the mode back and forth.
    if (keystroke == alt_enter) {
        if (!key.repeat) {
            toggle_full_screen();
        }
    } else if (keystroke) {
        keys.push(*keystroke);
    }
}

void Window::take_text(const char* utf8, KeystrokeQueue& keys) {
    // One event may carry several code points. The first uses up the scan code of the key press,
    // and those after it get scan code 0.
    for_each_code_point(utf8, [&](char32_t code_point) {
        if (const auto keystroke = keyboard_.text_input(code_point)) {
            keys.push(*keystroke);
        }
    });
}

void Window::toggle_full_screen() {
    // The desktop full-screen flag includes the plain full-screen bit, so this one test recognises
    // both.
    const bool is_full_screen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, is_full_screen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    needs_present_ = true;
}

// Returns the milliseconds until a waiting change may be drawn, or -1 when nothing waits, either
// because nothing changed or because it was just drawn.
int Window::present_if_due(const pc::VideoAdapter& video) {
    if (!needs_present_ && video.revision() == presented_revision_) {
        return -1;
    }
    const Clock::time_point now = Clock::now();
    const Clock::time_point due = last_present_ + refresh_interval_;
    if (now < due) {
        // Rounded up, so a caller that sleeps this long does not wake before the due time: 3.2 ms
        // left gives 4.
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(due - now).count());
    }
    present(video);
    last_present_ = now;
    presented_revision_ = video.revision();
    needs_present_ = false;
    return -1;
}

void Window::present(const pc::VideoAdapter& video) {
    upload_picture(video);
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const SDL_Rect picture = picture_rectangle(width, height);
    fit_scaled_picture(picture.w, picture.h);

    // The enlargement is drawn into its own texture first; the target must then go back to the
    // window before the border is cleared and the result copied over it.
    SDL_SetRenderTarget(renderer_, scaled_);
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    const Rgb border_colour = colours[video.border_colour()];
    SDL_SetRenderDrawColor(renderer_, border_colour.red, border_colour.green, border_colour.blue,
                           0xFF);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, scaled_, nullptr, &picture);
    SDL_RenderPresent(renderer_);
}

void Window::upload_picture(const pc::VideoAdapter& video) {
    // The four pixel values are translated once per upload, because the colours they stand for can
    // change. Every surface pixel must be 0 to 3, as it indexes this table.
    std::array<std::uint32_t, 4> argb{};
    for (std::uint8_t value = 0; value < argb.size(); ++value) {
        argb[value] = argb_of(video.shown_colour(value));
    }
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_, nullptr, &texels, &pitch) != 0) {
        return;
    }
    const auto pixels = video.surface();
    for (int y = 0; y < pc::surface_height; ++y) {
        // The pitch is in bytes and may exceed the width of a row, so each row's start is computed
        // on a byte pointer.
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) + y * pitch);
        for (int x = 0; x < pc::surface_width; ++x) {
            row[x] = argb[pixels[static_cast<std::size_t>(y * pc::surface_width + x)]];
        }
    }
    SDL_UnlockTexture(picture_);
}

// Sharp scaling: the picture goes up by whole numbers with nearest-neighbour first, so that every
// pixel is an even block, and only that is filtered linearly to the 4:3 rectangle.
void Window::fit_scaled_picture(int width, int height) {
    // Rounds down, so a picture 2.7 surfaces wide is enlarged by 2 and the linear filter does the
    // rest. The texture is rebuilt only when a factor changes, so most small resizes reuse it.
    const int scale_x = std::max(1, width / pc::surface_width);
    const int scale_y = std::max(1, height / pc::surface_height);
    if (scaled_ && scale_x == scale_x_ && scale_y == scale_y_) {
        return;
    }
    SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                scale_x * pc::surface_width, scale_y * pc::surface_height);
    SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    scale_x_ = scale_x;
    scale_y_ = scale_y;
}

}  // namespace host
