/*
 * Checks the look of the on-screen keys and that pressing one equals typing its character. Both
 * tests walk the same table: the first compares each key's texts, the second feeds the look's code
 * and character to a page keyboard and compares the keystroke.
 */
#include "host/page_keys/on_screen_keys.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "host/keys/typed_keystroke.hpp"
#include "host/page_keys/page_keyboard.hpp"

namespace {

using Does = host::OnScreenKey::Does;

struct Row {
    host::OnScreenKey key;
    std::string_view code;
    std::string_view label;
    std::string_view name;
    std::string_view area;
};

// Colour keys carry their colour number as a third value, 14 for P, and have an empty area, unlike
// the other keys.
const Row rows[] = {
    {{'W', Does::up}, "KeyW", "W", "W, up", "up"},
    {{'A', Does::left}, "KeyA", "A", "A, left", "left"},
    {{'S', Does::down}, "KeyS", "S", "S, down", "down"},
    {{'D', Does::right}, "KeyD", "D", "D, right", "right"},
    {{' ', Does::clear}, "Space", "clear", "Space, clear", "clear"},
    {{'Q', Does::quit}, "KeyQ", "quit", "Q, quit", "quit"},
    {{'0', Does::colour, 0}, "Digit0", "0", "0, black", ""},
    {{'4', Does::colour, 4}, "Digit4", "4", "4, red", ""},
    {{'8', Does::colour, 8}, "Digit8", "8", "8, dark grey", ""},
    {{'P', Does::colour, 14}, "KeyP", "P", "P, yellow", ""},
};

TEST(OnScreenKeys, ShowTheirKeyAndWhatItDoes) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const host::OnScreenKeyLook look = host::look_of(row.key);
        EXPECT_EQ(look.code, row.code);
        EXPECT_EQ(look.label, row.label);
        EXPECT_EQ(look.name, row.name);
        EXPECT_NE(look.name.find(look.label), std::string::npos) << "the name holds the label";
        EXPECT_EQ(look.area, row.area);
    }
}

// A press of the on-screen key is a press of the PC key that types the program's key, as typing
// its character does.
TEST(OnScreenKeys, DeliverTheEventsOfTheKeyThatTypesTheirCharacter) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const host::OnScreenKeyLook look = host::look_of(row.key);
        // A new keyboard for each row, as no key is released here and a held key could affect the
        // next press.
        host::PageKeyboard keyboard;
        const auto keystroke = keyboard.key_down(look.code, look.character, {});
        ASSERT_TRUE(keystroke);
        EXPECT_EQ(keystroke, host::typed_keystroke(look.character));
        // The table holds letters in upper case, so the typed character is raised before
        // comparing.
        EXPECT_EQ(std::toupper(keystroke->character_code()), row.key.key);
    }
}

}  // namespace
