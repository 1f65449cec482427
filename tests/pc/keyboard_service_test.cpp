/*
 * Checks that the buffer returns keystrokes in the order pushed, refuses new ones when full and
 * turns to its key source when a peek finds it empty, using a source that supplies nothing and
 * counts the requests.
 */
#include "pc/keyboard_service.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

class NoKeys : public pc::KeySource {
  public:
    void pump_keys(pc::KeyboardService&) override { ++pumps; }
    int pumps = 0;
};

TEST(KeyboardService, KeepsKeystrokesInOrderAndDropsTheNewOnesWhenFull) {
    NoKeys source;
    pc::KeyboardService keyboard(source);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(keyboard.push(pc::Keystroke::of(0, static_cast<std::uint8_t>('a' + i))),
                  i < static_cast<int>(pc::KeyboardService::capacity));
    }
    EXPECT_TRUE(keyboard.is_full());
    EXPECT_EQ(keyboard.read().character_code(), 'a');
    // Reading 'a' freed one place, so 'z' fits in after 'o' and 'y' finds the buffer full again.
    EXPECT_TRUE(keyboard.push(pc::Keystroke::of(0, 'z')));
    EXPECT_FALSE(keyboard.push(pc::Keystroke::of(0, 'y')));
    std::string order;
    while (!keyboard.is_empty()) {
        order.push_back(static_cast<char>(keyboard.read().character_code()));
    }
    EXPECT_EQ(order, "bcdefghijklmnoz");
    // A keystroke was waiting at each read, so the source was not asked; the peek below finds none
    // and asks once.
    EXPECT_EQ(source.pumps, 0);
    EXPECT_FALSE(keyboard.peek());
    EXPECT_EQ(source.pumps, 1);
}

TEST(KeyboardService, AStatusQueryLeavesTheKeystrokeAndAFlushEmptiesTheBuffer) {
    NoKeys source;
    pc::KeyboardService keyboard(source);
    keyboard.push(pc::Keystroke::of(0x11, 'w'));
    keyboard.push(pc::Keystroke::of(0x20, 'd'));
    EXPECT_EQ(keyboard.peek(), pc::Keystroke::of(0x11, 'w'));
    EXPECT_EQ(keyboard.peek(), pc::Keystroke::of(0x11, 'w'));
    keyboard.flush();
    EXPECT_TRUE(keyboard.is_empty());
}

}  // namespace
