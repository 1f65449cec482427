/*
 * Checks how the keyboard reader turns BIOS keystrokes or redirected input into key strings, along
 * with the helpers that tell a console from a file, find an enhanced keyboard and change text to
 * upper case. A scripted machine supplies the typed-ahead keys, the model byte and the input file,
 * all settled in its Setup before it is built. poll_key then takes its keys from the keyboard
 * buffer, or only from the input if that is redirected. An empty string means that no key was
 * there or that the one found was dropped.
 */
#include "keyboard/keyboard.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_machine.hpp"

namespace {

using scripted::typed;
using text::TextString;

// One Keyboard serves all the polls, so the results show what a sequence of calls gives, with a
// dropped key showing as an empty string.
std::vector<TextString> polls(scripted::Machine& machine, int count) {
    keyboard::Keyboard keyboard(machine.keyboard(), machine.machine().dos);
    std::vector<TextString> results;
    for (int i = 0; i < count; ++i) {
        results.push_back(keyboard.poll_key());
    }
    return results;
}

scripted::Machine::Setup typed_ahead(std::vector<pc::Keystroke> keys) {
    scripted::Machine::Setup setup;
    setup.typed_ahead = std::move(keys);
    setup.idle_polls = 100;
    return setup;
}

TEST(PollKey, TurnsKeystrokesIntoKeyStringsAndDropsWhatItDoesNotRecognise) {
    const TextString none;
    struct Row {
        const char* name;
        std::vector<pc::Keystroke> keys;
        std::vector<TextString> results;
        // Decides whether the enhanced service is used. Rows that leave it out run as an AT, which
        // has it; 0xFD and 0xFF stand for machines without it.
        std::uint8_t model_byte = pc::KeyboardService::at_model_byte;
    };
    // A character byte of 0 gives a two-byte string, 0 and the scan code, so Alt+W is {0, 11h}.
    // E0h beside a scan code gives the same form with the enhanced service but comes through as
    // 224 without it. A key that is not recognised uses up its poll: Alt+Enter gives an empty
    // string and 'a' comes next. Ctrl+Break entries are passed over within one poll, so 'a' behind
    // two of them comes at once.
    const Row rows[] = {
        {"nothing typed", {}, {none, none}},
        {"w and d typed ahead", typed("wd"), {TextString{"w"}, TextString{"d"}, none}},
        {"Ctrl+W", {scripted::ctrl_w}, {TextString{23}}},
        {"Ctrl+C", {scripted::ctrl_c}, {TextString{3}}},
        {"Alt+W", {scripted::alt_w}, {TextString{0, 0x11}}},
        {"F1", {scripted::f1}, {TextString{0, 0x3B}}},
        {"keypad Up", {scripted::keypad_up}, {TextString{0, 0x48}}},
        {"grey Up with the enhanced service", {scripted::up_arrow}, {TextString{0, 0x48}}},
        {"grey Up without it", {scripted::up_arrow}, {TextString{224}}, 0xFD},
        {"240 with the enhanced service and no scan code", {pc::Keystroke::of(0, 240)}, {none}},
        {"240 without it", {pc::Keystroke::of(0, 240)}, {TextString{240}}, 0xFF},
        {"Ctrl+Break entries passed over",
         {pc::ctrl_break, pc::ctrl_break, typed("a")[0]},
         {TextString{"a"}, none}},
        {"a Ctrl+Break entry alone", {pc::ctrl_break}, {none}},
        {"Alt+Enter dropped, the next key kept",
         {scripted::alt_enter, typed("a")[0]},
         {none, TextString{"a"}}},
        {"253 dropped", {pc::Keystroke::of(0, 253)}, {none, none}},
        {"Alt+F12 recognised", {pc::Keystroke::of(0x8C, 0)}, {TextString{0, 0x8C}}},
        {"Ctrl+Up dropped", {pc::Keystroke::of(0x8D, 0xE0)}, {none}},
        {"Alt+Esc dropped", {pc::Keystroke::of(0x01, 0)}, {none}},
        {"Ctrl+2 recognised", {pc::Keystroke::of(0x03, 0)}, {TextString{0, 0x03}}},
        {"Alt+[ dropped", {pc::Keystroke::of(0x1A, 0)}, {none}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        scripted::Machine::Setup setup = typed_ahead(row.keys);
        setup.model_byte = row.model_byte;
        scripted::Machine machine(setup);
        EXPECT_EQ(polls(machine, static_cast<int>(row.results.size())), row.results);
        // Dropped keys must leave the buffer as well, or they would come back at the next poll.
        EXPECT_TRUE(machine.keyboard().is_empty());
    }
}

TEST(PollKey, PassesEveryByteOfRedirectedInputOnAndEndsAtItsEnd) {
    scripted::Machine::Setup setup;
    setup.input_redirected = true;
    // All 256 values are fed in, so bytes with a meaning of their own, such as 0, 3 for Ctrl+C and
    // 26 for the DOS end-of-file mark, are shown to pass unchanged.
    for (int byte = 0; byte < 256; ++byte) {
        setup.redirected_input.push_back(static_cast<char>(byte));
    }
    // A key waiting in the buffer must neither mix with the redirected input nor step in once that
    // has ended; the last check finds it still there.
    setup.typed_ahead = typed("q");
    scripted::Machine machine(setup);
    keyboard::Keyboard keyboard(machine.keyboard(), machine.machine().dos);
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(keyboard.poll_key(), TextString{static_cast<std::uint8_t>(byte)});
    }
    // The end is an exception because an empty string already means that no key was typed, and a
    // caller would go on polling.
    EXPECT_THROW(keyboard.poll_key(), keyboard::InputEnded);
    EXPECT_FALSE(machine.keyboard().is_empty());
}

TEST(ConsoleTest, TellsTheConsoleFromFilesAndOtherDevices) {
    struct Row {
        const char* name;
        std::uint16_t word;
        bool redirected;
    };
    // Bit 7 marks a device, and bits 0 and 1 the console's input and output. The null device,
    // 8084h, has bit 7 but neither low bit, so it counts as redirected. In 0003h bit 7 is clear,
    // so the low bits say nothing about a console.
    const Row rows[] = {
        {"a file", 0x0000, true},
        {"the console", 0x80D3, false},
        {"console input alone", 0x0081, false},
        {"console output alone", 0x0082, false},
        {"the null device", 0x8084, true},
        {"a file whose low bits are set", 0x0003, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(keyboard::is_redirected({row.word}), row.redirected);
    }
}

TEST(EnhancedKeyboard, NeedsAnEnhancedBiosAndA101KeyKeyboard) {
    struct Row {
        std::uint8_t model_byte;
        std::uint8_t status_byte;
        bool enhanced;
    };
    // Both conditions must hold. Bit 4 of the status byte, 10h, is the one that counts: EFh has
    // all the others set and still fails. The models FDh and FFh fail even with the bit set.
    const Row rows[] = {
        {0xFC, 0x10, true},  {0xF8, 0x10, true},  {0x00, 0x10, true},  {0xFE, 0x10, true},
        {0xFC, 0x00, false}, {0xFC, 0xEF, false}, {0xFD, 0x10, false}, {0xFF, 0x10, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.model_byte);
        EXPECT_EQ(keyboard::has_enhanced_keyboard(row.model_byte, row.status_byte), row.enhanced);
    }
}

TEST(ToUpper, ChangesOnlyTheLowerCaseLetters) {
    struct Row {
        const char* name;
        TextString text;
        TextString upper;
    };
    // The neighbours of the letters in the character set, '`' and '{', '@' and '[', catch a range
    // that is one too wide. The change goes byte by byte, so the second byte of an extended key,
    // 61h, becomes 41h as well.
    const Row rows[] = {
        {"empty", TextString{}, TextString{}},
        {"letters and their neighbours", TextString{"`az{@AZ["}, TextString{"`AZ{@AZ["}},
        {"an extended key", TextString{0, 0x61}, TextString{0, 0x41}},
        {"bytes above 127", TextString{0xE1, 0xFF}, TextString{0xE1, 0xFF}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Kept to show that to_upper returns a new string and leaves its argument as it was.
        const TextString original = row.text;
        EXPECT_EQ(keyboard::to_upper(row.text), row.upper);
        EXPECT_EQ(row.text, original);
    }
}

}  // namespace
