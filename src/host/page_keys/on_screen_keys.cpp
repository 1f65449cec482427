#include "host/page_keys/on_screen_keys.hpp"

#include <array>
#include <cctype>

#include "host/page_keys/page_keyboard.hpp"

namespace host {
namespace {

using Does = OnScreenKey::Does;

// The names of the colours that the colour numbers choose.
constexpr std::array<std::string_view, 16> colour_names = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white",
};

// What the key does, in a word or two; for a pen pad key also its place on the pad.
std::string_view does_words(const OnScreenKey& key) {
    switch (key.does) {
        case Does::up:
            return "up";
        case Does::left:
            return "left";
        case Does::down:
            return "down";
        case Does::right:
            return "right";
        case Does::clear:
            return "clear";
        case Does::quit:
            return "quit";
        case Does::colour:
            return colour_names.at(key.colour);
    }
    return {};
}

// Space and Q show what they do, every other key its key (the page adds the pen keys' arrows,
// which are no words): each label is a word of the key's name.
std::string label_of(const OnScreenKey& key) {
    const bool shows_what_it_does = key.does == Does::clear || key.does == Does::quit;
    return shows_what_it_does ? std::string(does_words(key)) : std::string(1, key.key);
}

std::string key_name_of(char key) {
    return key == ' ' ? "Space" : std::string(1, key);
}

}  // namespace

OnScreenKeyLook look_of(const OnScreenKey& key) {
    const auto typed = static_cast<char>(std::tolower(static_cast<unsigned char>(key.key)));
    const std::string_view does = does_words(key);
    return {
        .code = PageKeyboard::code_of(typed),
        .character = static_cast<char32_t>(typed),
        .label = label_of(key),
        .name = key_name_of(key.key) + ", " + std::string(does),
        .area = key.does == Does::colour ? std::string_view{} : does,
    };
}

}  // namespace host
