// e2e_type_keys KEYS: types each character of KEYS (a letter in lower case, a digit, or a space)
// into the focused X window as a real key press and release, through the XTest extension and as
// fast as the server takes them: tens of thousands of keys in a second or two.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// How many keys go to the server before waiting for it to have taken them, so that the tool's
// requests never pile up far ahead of the server.
constexpr std::size_t keys_between_syncs = 1000;

// The key code that types `character`, or 0 when no key types it without a modifier.
KeyCode key_code_of(Display* display, char character) {
    const std::string name = character == ' ' ? "space" : std::string(1, character);
    const KeySym symbol = XStringToKeysym(name.c_str());
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    const bool is_unshifted = code != 0 && XkbKeycodeToKeysym(display, code, 0, 0) == symbol;
    return is_unshifted ? code : 0;
}

bool key_codes_of(Display* display, std::string_view keys, std::vector<KeyCode>& codes) {
    for (const char character : keys) {
        const KeyCode code = key_code_of(display, character);
        if (code == 0) {
            std::fprintf(stderr, "e2e_type_keys: no unshifted key types '%c'\n", character);
            return false;
        }
        codes.push_back(code);
    }
    return true;
}

void type(Display* display, const std::vector<KeyCode>& codes) {
    std::size_t typed = 0;
    for (const KeyCode code : codes) {
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        if (++typed % keys_between_syncs == 0) {
            XSync(display, False);
        }
    }
    XSync(display, False);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: e2e_type_keys KEYS\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "e2e_type_keys: cannot open the display\n");
        return 1;
    }
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "e2e_type_keys: the display has no XTest extension\n");
        XCloseDisplay(display);
        return 1;
    }
    std::vector<KeyCode> codes;
    const bool is_typable = key_codes_of(display, argv[1], codes);
    if (is_typable) {
        type(display, codes);
    }
    XCloseDisplay(display);
    return is_typable ? 0 : 1;
}
