/*
 * Checks how command-line arguments and an environment variable become either the program's
 * choices or an exit status. Each test builds an argv, calls read_choices and looks at which of
 * the two the returned variant holds; where text is printed too, the stream is captured around the
 * call. The variable belongs to the whole process, so a value from the shell or an earlier test
 * would change what the later ones see.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <variant>

#include "host/options/command_line.hpp"

namespace {

using host::Choices;
using host::DisplayKind;
using host::KeySource;

// PENTRAIL_DISPLAY is unset before each test and after it; a test may set it.
class ReadChoices : public ::testing::Test {
  protected:
    void SetUp() override { ::unsetenv("PENTRAIL_DISPLAY"); }
    void TearDown() override { ::unsetenv("PENTRAIL_DISPLAY"); }
};

TEST_F(ReadChoices, ReadsTheArgumentsAfterTheProgramsNameAndTheVariable) {
    ::setenv("PENTRAIL_DISPLAY", "sixel", 1);
    const char* argv[] = {"pentrail", "--keys=keyboard", nullptr};
    // The count leaves out the closing null pointer, as it does for main.
    const auto choices = host::read_choices(2, argv);
    ASSERT_TRUE(std::holds_alternative<Choices>(choices));
    EXPECT_EQ(std::get<Choices>(choices).display, DisplayKind::sixel);
    EXPECT_EQ(std::get<Choices>(choices).keys, KeySource::keyboard);
}

TEST_F(ReadChoices, AreTheDefaultsWithoutAnyArgument) {
    // With a count of 0 there is not even a program name, and argv[0] is null.
    const char* argv[] = {nullptr};
    const auto choices = host::read_choices(0, argv);
    ASSERT_TRUE(std::holds_alternative<Choices>(choices));
    EXPECT_EQ(std::get<Choices>(choices).display, DisplayKind::automatic);
    EXPECT_EQ(std::get<Choices>(choices).keys, KeySource::automatic);
}

TEST_F(ReadChoices, PrintsTheVersionAndGivesItsExitStatus) {
    const char* argv[] = {"pentrail", "--version", nullptr};
    testing::internal::CaptureStdout();
    const auto choices = host::read_choices(2, argv);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(std::holds_alternative<int>(choices));
    EXPECT_EQ(std::get<int>(choices), 0);
    // The version number is left open, so a new one does not break the test.
    EXPECT_TRUE(printed.starts_with("pentrail ")) << printed;
}

TEST_F(ReadChoices, PrintsAMistakeOnStandardErrorAndGivesItsExitStatus) {
    const char* argv[] = {"pentrail", "--colour", nullptr};
    testing::internal::CaptureStderr();
    const auto choices = host::read_choices(2, argv);
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(std::holds_alternative<int>(choices));
    // A mistake ends with 2 where --version ends with 0, which lets a script tell them apart.
    EXPECT_EQ(std::get<int>(choices), 2);
    EXPECT_TRUE(printed.starts_with("pentrail: unknown option '--colour'")) << printed;
}

}  // namespace
