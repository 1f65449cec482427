/*
 * Runs the native window between Windows' message queue and the program. Messages are pulled by
 * take_events, dispatched to the static take_message, and handed to the object whose pointer is
 * stored with the handle. Key messages pass through the keyboard translator into the queue that
 * take_events lends for the length of the call. Drawing goes the other way: the picture asks for
 * the canvas, and finished areas are sent from it to the screen, at once through show or again
 * when Windows asks for a repaint. The canvas therefore has to keep its pixels between presents.
 */
#include "host/win32/window.hpp"

#include <algorithm>
#include <climits>
#include <cstddef>

#include "unicode.hpp"

namespace host::win32 {
namespace {

constexpr const wchar_t* class_name = L"pentrail";
constexpr DWORD windowed_style = WS_OVERLAPPEDWINDOW;
// A key message gives at most one keystroke: the character of a key comes as a message of its own.
constexpr std::size_t most_keystrokes_of_a_message = 1;

// Bit 30 of a key message's lParam: the key was down already, the press is an auto-repeat.
bool is_repeat(LPARAM flags) {
    return (flags & (1 << 30)) != 0;
}

// The two keys named by virtual key are sorted out before the scan code is looked at. For the
// others the cast keeps bits 16 to 23 alone: scan code 0x1D with bit 24 set gives 0xE01D, without
// it 0x001D.
WindowsKey key_of(WPARAM virtual_key, LPARAM flags) {
    if (virtual_key == VK_PAUSE) {
        return pause_key;
    }
    if (virtual_key == VK_SNAPSHOT) {
        return print_screen_key;
    }
    return windows_key_of(static_cast<std::uint8_t>(flags >> 16), (flags & (1 << 24)) != 0);
}

// GetKeyState answers as of the last key message taken from the queue, not as of this instant, so
// a key that waited in the queue still gets the modifiers it was typed with. The high bit means
// down; the low bit, used for Num Lock, means toggled on.
bool is_down(int virtual_key) {
    return (::GetKeyState(virtual_key) & 0x8000) != 0;
}

// The modifier state of the key message being taken.
Held held_now() {
    return held_of({
        .shift = is_down(VK_SHIFT),
        .left_ctrl = is_down(VK_LCONTROL),
        .right_ctrl = is_down(VK_RCONTROL),
        .left_alt = is_down(VK_LMENU),
        .right_alt = is_down(VK_RMENU),
        .num_lock = (::GetKeyState(VK_NUMLOCK) & 1) != 0,
    });
}

// The whole-number scale of the first window: as large as fits the work area comfortably.
int first_scale_in_the_work_area() {
    RECT work{};
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
        return smallest_scale;
    }
    return first_scale(work.right - work.left, work.bottom - work.top);
}

// The program file's own icon (its resource PENTRAIL), in the size that Windows' metrics name.
HICON program_icon(HINSTANCE program, int width_metric, int height_metric) {
    return static_cast<HICON>(::LoadImageW(program, L"PENTRAIL", IMAGE_ICON,
                                           ::GetSystemMetrics(width_metric),
                                           ::GetSystemMetrics(height_metric), LR_SHARED));
}

FramePacer::Clock::duration refresh_interval() {
    HDC screen = ::GetDC(nullptr);
    const int rate = ::GetDeviceCaps(screen, VREFRESH);
    ::ReleaseDC(nullptr, screen);
    // Windows reports 0 or 1 for the display's default rate, which is no usable number of
    // refreshes.
    return refresh_interval_of(rate > 1 ? rate : default_refresh_rate);
}

}  // namespace

std::unique_ptr<Window> Window::open() {
    // Windows scales the windows of programs unaware of the screen's DPI blurrily: this one
    // paints every pixel itself.
    ::SetProcessDPIAware();
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = take_message;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    window_class.hIcon = program_icon(window_class.hInstance, SM_CXICON, SM_CYICON);
    window_class.hIconSm = program_icon(window_class.hInstance, SM_CXSMICON, SM_CYSMICON);
    window_class.lpszClassName = class_name;
    if (!::RegisterClassExW(&window_class)) {
        return nullptr;
    }
    const int scale = first_scale_in_the_work_area();
    // Starts as the wanted client area and is grown by the frame around it. Its left and top turn
    // negative, so the window's size is taken as differences.
    RECT frame{0, 0, scale * framed_width, scale * framed_height};
    ::AdjustWindowRectEx(&frame, windowed_style, FALSE, 0);
    // The object must exist before the handle: CreateWindowExW already sends messages while it
    // runs, and they find the object through its last argument.
    std::unique_ptr<Window> window(new Window());
    HWND handle = ::CreateWindowExW(
        0, class_name, L"", windowed_style, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
        frame.bottom - frame.top, nullptr, nullptr, window_class.hInstance, window.get());
    if (!handle) {
        return nullptr;
    }
    window->set_title(WindowUpdates::title);
    ::ShowWindow(handle, SW_SHOWNORMAL);
    return window;
}

Window::Window() : picture_(*this, refresh_interval()) {
    // Windows requires the length to be filled in before it reads or writes a placement.
    placement_.length = sizeof placement_;
}

Window::~Window() {
    // The handle is null if no creation message ever came. DestroyWindow sends further messages to
    // this object, which works here because the members are still alive while the destructor's
    // body runs.
    if (window_) {
        ::DestroyWindow(window_);
    }
}

LRESULT CALLBACK Window::take_message(HWND handle, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        window->window_ = handle;
        ::SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    // Null for messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO; those go to
    // Windows' own handling.
    auto* window = reinterpret_cast<Window*>(::GetWindowLongPtrW(handle, GWLP_USERDATA));
    if (window && window->take(message, w, l)) {
        return 0;
    }
    return ::DefWindowProcW(handle, message, w, l);
}

void Window::take_events(KeystrokeQueue& keys) {
    keys_ = &keys;
    // Two ranges leave out the key messages, so that closing, sizing and painting are served even
    // when the queue has no room for keys.
    while (take_message_in(0, WM_KEYFIRST - 1) || take_message_in(WM_KEYLAST + 1, UINT_MAX)) {
    }
    // Key messages beyond the room wait in the window's queue, in their order, for the next take.
    while (keys.room() >= most_keystrokes_of_a_message &&
           take_message_in(WM_KEYFIRST, WM_KEYLAST)) {
    }
    keys_ = nullptr;
}

// Translating a key-down posts its character message to the same queue, where a later call with
// the key range finds it.
bool Window::take_message_in(UINT first, UINT last) {
    MSG message;
    if (!::PeekMessageW(&message, nullptr, first, last, PM_REMOVE)) {
        return false;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
    return true;
}

bool Window::take(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_CLOSE:
            // Only noted: the handle stays valid until the destructor, so calls made before the
            // program looks at is_closed still have a window.
            is_closed_ = true;
            return true;
        case WM_SYSKEYDOWN:
            // Alt+F4 is Windows' own: it closes the window.
            if (w == VK_F4) {
                return false;
            }
            [[fallthrough]];
        case WM_KEYDOWN:
            take_key_down(w, l);
            return true;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // Taken, so that a released Alt never opens the window menu.
            take_key_up(w, l);
            return true;
        case WM_CHAR:
            take_character(static_cast<wchar_t>(w));
            return true;
        case WM_SYSCHAR:
            // The keystroke came with the key-down; Windows would only beep.
            return true;
        case WM_SIZE:
            picture_.need_whole_present();
            return false;
        case WM_ERASEBKGND:
            // Every pixel of the window is painted.
            return true;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // BeginPaint also marks the exposed area as painted; without it Windows would go on
            // sending WM_PAINT. The pixels come from the canvas as last painted.
            HDC device = ::BeginPaint(window_, &paint);
            send(device,
                 {paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - paint.rcPaint.left,
                  paint.rcPaint.bottom - paint.rcPaint.top});
            ::EndPaint(window_, &paint);
            return true;
        }
        default:
            return false;
    }
}

void Window::take_key_down(WPARAM virtual_key, LPARAM flags) {
    const WindowsKey key = key_of(virtual_key, flags);
    const Held held = held_now();
    if (Keyboard::prints_the_screen(key, held)) {
        if (!is_repeat(flags)) {
            picture_.request_save();
        }
        // Tells the coming release that this press was already dealt with, so that one stroke
        // saves one picture.
        print_screen_is_down_ = true;
        return;
    }
    const auto keystroke = keyboard_.key_down(key, held);
    // Alt+Enter is the window's own and never reaches the program. Its auto-repeats are dropped,
    // or holding it would flip the mode back and forth.
    if (keystroke == alt_enter) {
        if (!is_repeat(flags)) {
            toggle_full_screen();
        }
    } else {
        push(keystroke);
    }
}

void Window::take_key_up(WPARAM virtual_key, LPARAM flags) {
    const WindowsKey key = key_of(virtual_key, flags);
    // A release without a press before it stands for the whole stroke and saves here. The flag is
    // cleared on each release, ready for the next stroke.
    if (key == print_screen_key && !print_screen_is_down_ &&
        Keyboard::prints_the_screen(key, held_now())) {
        picture_.request_save();
    }
    if (key == print_screen_key) {
        print_screen_is_down_ = false;
    }
    push(keyboard_.key_up(key));
}

void Window::take_character(wchar_t unit) {
    if (IS_HIGH_SURROGATE(unit)) {
        high_surrogate_ = unit;
        return;
    }
    char32_t character = unit;
    if (IS_LOW_SURROGATE(unit) && high_surrogate_ != 0) {
        // Each half carries ten bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        character = 0x10000 + ((char32_t{high_surrogate_} - 0xD800) << 10) + (unit - 0xDC00);
    }
    // Cleared after any other unit, so a stray first half never joins a later second half.
    high_surrogate_ = 0;
    push(keyboard_.character(character));
}

void Window::push(std::optional<pc::Keystroke> keystroke) {
    // Outside take_events there is no queue, and a keystroke is dropped.
    if (keystroke && keys_) {
        keys_->push(*keystroke);
    }
}

// Full screen is the window without its frame over the whole of its monitor.
void Window::toggle_full_screen() {
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_STYLE));
    // The frame bits themselves record the mode. The placement is saved before they are removed,
    // and if it or the monitor cannot be read the window stays as it is.
    if (style & windowed_style) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (::GetWindowPlacement(window_, &placement_) &&
            ::GetMonitorInfoW(::MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
            ::SetWindowLongPtrW(window_, GWL_STYLE, style & ~windowed_style);
            const RECT& area = monitor.rcMonitor;
            ::SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left,
                           area.bottom - area.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        }
    } else {
        ::SetWindowLongPtrW(window_, GWL_STYLE, style | windowed_style);
        ::SetWindowPlacement(window_, &placement_);
        ::SetWindowPos(
            window_, nullptr, 0, 0, 0, 0,
            SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
    picture_.need_whole_present();
}

std::optional<Canvas> Window::canvas() {
    RECT client{};
    ::GetClientRect(window_, &client);
    if (client.right <= 0 || client.bottom <= 0) {
        // Minimised: nothing to show on.
        return std::nullopt;
    }
    const Size size{client.right, client.bottom};
    // Reallocated, and cleared to black, only when the client size changed; otherwise the earlier
    // pixels stay.
    if (size != canvas_size_) {
        canvas_.assign(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height),
                       0);
        canvas_size_ = size;
    }
    return Canvas{canvas_.data(), size.width, size.height, size.width};
}

void Window::show(Rectangle area) {
    HDC device = ::GetDC(window_);
    send(device, area);
    ::ReleaseDC(window_, device);
}

void Window::set_title(const char* title) {
    ::SetWindowTextW(window_, utf16_of(title).c_str());
}

void Window::send(HDC device, Rectangle area) const {
    const Size size = canvas_size_;
    // The area's rows, and all of them: a top-down bitmap of exactly those rows leaves no doubt
    // about which row is which.
    const int left = std::max(area.x, 0);
    // Clipping keeps the reads inside the canvas, which can be smaller than the window just after
    // it grew and is 0 by 0 before the first paint, when nothing is sent.
    const int top = std::max(area.y, 0);
    const int right = std::min(area.x + area.width, size.width);
    const int bottom = std::min(area.y + area.height, size.height);
    if (right <= left || bottom <= top) {
        return;
    }
    BITMAPINFO bitmap{};
    bitmap.bmiHeader.biSize = sizeof bitmap.bmiHeader;
    bitmap.bmiHeader.biWidth = size.width;
    // Negative height means top row first. For rows 100 to 109 of a canvas 640 wide, the height is
    // -10 and the pointer below starts 64000 pixels in, so the source's y is 0 while its x stays
    // `left`.
    bitmap.bmiHeader.biHeight = -(bottom - top);
    bitmap.bmiHeader.biPlanes = 1;
    bitmap.bmiHeader.biBitCount = 32;
    bitmap.bmiHeader.biCompression = BI_RGB;
    const std::uint32_t* rows = canvas_.data() + static_cast<std::ptrdiff_t>(top) * size.width;
    ::StretchDIBits(device, left, top, right - left, bottom - top, left, 0, right - left,
                    bottom - top, rows, &bitmap, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace host::win32
