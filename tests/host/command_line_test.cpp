/*
 * Checks how the program's arguments and its display variable become either choices to run with or
 * a message to print and an exit status. The tests pass both in directly through one helper, so
 * the real environment plays no part. Tables of cases cover which source wins, what is reported
 * for each mistake and which of several arguments decides. Two further tests keep the table of
 * display kinds in step with its enumeration and with the question of using a window.
 */
#include "host/options/command_line.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

using host::Choices;
using host::DisplayKind;
using host::KeySource;
using host::Message;

// Takes the arguments without the program's name. A null variable stands for one that is not set.
std::variant<Choices, Message> read(std::vector<const char*> arguments,
                                    const char* variable = nullptr) {
    return host::read_command_line(arguments, variable);
}

TEST(DisplayKinds, ListEveryKindInItsOrderUnderANameThatReadsBackToIt) {
    for (std::size_t index = 0; index < host::display_kinds.size(); ++index) {
        const host::DisplayKindRow& row = host::display_kinds[index];
        SCOPED_TRACE(row.name);
        // The enumerator's value must equal the row's index, so reordering either the enumeration
        // or the table without the other fails here.
        EXPECT_EQ(static_cast<std::size_t>(row.kind), index);
        EXPECT_EQ(host::display_kind_named(row.name), row.kind);
    }
    // The loop above would also pass on a table that lost its last rows; requiring none at the end
    // catches that.
    EXPECT_EQ(host::display_kinds.back().kind, DisplayKind::none);
}

TEST(DisplayKinds, LetAWindowShowThePictureOnlyForAutoAndWindow) {
    for (const host::DisplayKindRow& row : host::display_kinds) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(host::may_use_window(row.kind),
                  row.kind == DisplayKind::automatic || row.kind == DisplayKind::window);
    }
}

TEST(CommandLine, TakesTheDisplayKindFromTheOptionOverTheVariable) {
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        const char* variable;
        DisplayKind kind;
    };
    // The last option given wins, and any option wins over the variable. The variable is not even
    // checked then: "bogus" passes unnoticed beside --display=none, although it is an error when
    // it has to supply the kind.
    const Case cases[] = {
        {"nothing", {}, nullptr, DisplayKind::automatic},
        {"auto", {"--display=auto"}, nullptr, DisplayKind::automatic},
        {"window", {"--display=window"}, nullptr, DisplayKind::window},
        {"kitty", {"--display=kitty"}, nullptr, DisplayKind::kitty},
        {"sixel", {"--display=sixel"}, nullptr, DisplayKind::sixel},
        {"half blocks", {"--display=half-blocks"}, nullptr, DisplayKind::half_blocks},
        {"sextants", {"--display=sextants"}, nullptr, DisplayKind::sextants},
        {"braille", {"--display=braille"}, nullptr, DisplayKind::braille},
        {"none", {"--display=none"}, nullptr, DisplayKind::none},
        {"the kind as the next argument", {"--display", "braille"}, nullptr, DisplayKind::braille},
        {"the last option wins",
         {"--display=none", "--display=sixel"},
         nullptr,
         DisplayKind::sixel},
        {"the variable", {}, "sextants", DisplayKind::sextants},
        {"an empty variable is none set", {}, "", DisplayKind::automatic},
        {"the option over the variable", {"--display=braille"}, "window", DisplayKind::braille},
        {"the option over an unknown variable", {"--display=none"}, "bogus", DisplayKind::none},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto result = read(row.arguments, row.variable);
        // std::get throws when the result holds the other type, so a wrong result ends the test
        // here, and later rows do not run.
        ASSERT_TRUE(std::holds_alternative<Choices>(result));
        EXPECT_EQ(std::get<Choices>(result).display, row.kind);
    }
}

TEST(CommandLine, TakesTheKeySourceFromItsOptionBesideTheDisplayKind) {
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        KeySource keys;
        DisplayKind kind;
    };
    // The kind in a row is what --display asks for on the command line; automatic marks a row
    // without that option.
    const Case cases[] = {
        {"nothing", {}, KeySource::automatic, DisplayKind::automatic},
        {"auto", {"--keys=auto"}, KeySource::automatic, DisplayKind::automatic},
        {"keyboard", {"--keys=keyboard"}, KeySource::keyboard, DisplayKind::automatic},
        {"as the next argument",
         {"--keys", "keyboard"},
         KeySource::keyboard,
         DisplayKind::automatic},
        {"with a display kind",
         {"--display=window", "--keys=keyboard"},
         KeySource::keyboard,
         DisplayKind::window},
        {"the last option wins",
         {"--keys=keyboard", "--keys=auto"},
         KeySource::automatic,
         DisplayKind::automatic},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The variable is set for every row, to show that --keys does not stop it from supplying
        // the display kind.
        const auto result = read(row.arguments, "braille");
        ASSERT_TRUE(std::holds_alternative<Choices>(result));
        EXPECT_EQ(std::get<Choices>(result).keys, row.keys);
        // A row without --display must fall back to the variable's braille, while "with a display
        // kind" keeps its window.
        EXPECT_EQ(std::get<Choices>(result).display,
                  row.kind == DisplayKind::automatic ? DisplayKind::braille : row.kind);
    }
}

TEST(CommandLine, PrintsTheUsageOrTheVersionOrOneLineThatNamesTheMistake) {
    // The usage text comes from the program itself and is reused in the expected messages below,
    // so rewording it breaks only the checks on its first line and on the words it must mention.
    const std::string usage = std::get<Message>(read({"--help"})).text;
    ASSERT_TRUE(usage.starts_with("Usage: pentrail [--display=KIND] [--keys=SOURCE]\n"));
    for (const char* kind :
         {"auto", "window", "kitty", "sixel", "half-blocks", "sextants", "braille", "none",
          "PENTRAIL_DISPLAY", "--keys=SOURCE", "keyboard", "--version"}) {
        EXPECT_NE(usage.find(kind), std::string::npos) << kind;
    }
    // Every line fits a console window of 80 columns without wrapping.
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) {
        // getline drops the newline, so a line may have up to 79 characters, one less than the
        // console's width. size() counts bytes, so a character outside ASCII would count more than
        // once.
        EXPECT_LT(line.size(), 80U) << line;
    }
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        const char* variable;
        std::string text;
        int exit_status;
    };
    // Arguments are read from left to right and the first one that settles the matter decides:
    // "--help --bogus" prints the usage with status 0, while "-h --help" reports -h with status 2.
    // A separate value is taken as it stands, so in "--display --help" the second word is an
    // unknown kind and not a request for help. Each mistake is one line followed by the whole
    // usage.
    const Case cases[] = {
        {"help", {"--help"}, nullptr, usage, 0},
        {"help before a mistake", {"--help", "--bogus"}, "bogus", usage, 0},
        {"help after a kind", {"--display=sixel", "--help"}, nullptr, usage, 0},
        {"version", {"--version"}, nullptr, "pentrail " PENTRAIL_VERSION "\n", 0},
        {"an unknown option",
         {"--bogus"},
         nullptr,
         "pentrail: unknown option '--bogus'\n" + usage,
         2},
        {"a mistake before help",
         {"-h", "--help"},
         nullptr,
         "pentrail: unknown option '-h'\n" + usage,
         2},
        {"an argument that is no option",
         {"picture"},
         nullptr,
         "pentrail: unexpected argument 'picture'\n" + usage,
         2},
        {"an option that only starts like --display",
         {"--displays=sixel"},
         nullptr,
         "pentrail: unknown option '--displays=sixel'\n" + usage,
         2},
        {"a missing kind", {"--display"}, nullptr, "pentrail: --display needs a KIND\n" + usage, 2},
        {"an empty kind", {"--display="}, nullptr, "pentrail: --display needs a KIND\n" + usage, 2},
        {"an unknown kind",
         {"--display=ascii"},
         nullptr,
         "pentrail: unknown display kind 'ascii' in --display\n" + usage,
         2},
        {"an unknown kind as the next argument",
         {"--display", "--help"},
         nullptr,
         "pentrail: unknown display kind '--help' in --display\n" + usage,
         2},
        {"kinds are lower case",
         {"--display=Sixel"},
         nullptr,
         "pentrail: unknown display kind 'Sixel' in --display\n" + usage,
         2},
        {"a missing key source",
         {"--keys"},
         nullptr,
         "pentrail: --keys needs a SOURCE\n" + usage,
         2},
        {"an unknown key source",
         {"--keys=window"},
         nullptr,
         "pentrail: unknown key source 'window' in --keys\n" + usage,
         2},
        {"an unknown variable",
         {},
         "half_blocks",
         "pentrail: unknown display kind 'half_blocks' in PENTRAIL_DISPLAY\n" + usage,
         2},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto result = read(row.arguments, row.variable);
        ASSERT_TRUE(std::holds_alternative<Message>(result));
        // Compares the whole text, so the newline at the end and the usage after a mistake count
        // too.
        EXPECT_EQ(std::get<Message>(result).text, row.text);
        EXPECT_EQ(std::get<Message>(result).exit_status, row.exit_status);
    }
}

}  // namespace
