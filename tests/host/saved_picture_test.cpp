/*
 * Checks where a picture is saved and under which name. The first tests give the text of a
 * user-dirs file straight to the function that finds the folder in it; the next ones put such a
 * file into a temporary home and let pictures_folder find it through the environment. The last
 * ones save a tiny image into a temporary folder and look at the outcome and at the files left
 * there. The fixtures change the environment, the current folder and the disk, so two of these
 * tests cannot share one process at the same time.
 */
#include "host/save/saved_picture.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(PicturesFolder, IsTheFolderThatUserDirsNames) {
    struct Row {
        const char* name;
        const char* user_dirs;
        // Empty where the text names no folder that can be used.
        std::optional<fs::path> folder;
    };
    const Row rows[] = {
        {"under the home folder",
         "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         fs::path("/home/ada/Bilder")},
        {"an absolute folder", "XDG_PICTURES_DIR=\"/srv/pictures\"", fs::path("/srv/pictures")},
        {"a comment", "# XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", std::nullopt},
        {"no quotes", "XDG_PICTURES_DIR=$HOME/Pictures\n", std::nullopt},
        {"a relative folder is no folder", "XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},
        {"none named", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The home folder is passed in as text, so the result does not depend on who runs the
        // test.
        EXPECT_EQ(host::pictures_folder_in(row.user_dirs, "/home/ada"), row.folder);
    }
}

// With an empty home, `$HOME/Bilder` would turn into /Bilder, an absolute folder that the user did
// not name.
TEST(PicturesFolder, UnderHomeIsNoneWithoutAHome) {
    EXPECT_EQ(host::pictures_folder_in("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", ""), std::nullopt);
}

// A home folder of its own, with Pictures and Bilder in it, as the current folder too; the
// environment names it as HOME with no XDG_CONFIG_HOME.
class PicturesFolderOfHome : public testing::Test {
  protected:
    void SetUp() override {
        // The process number keeps test processes that run at once out of each other's folders.
        home_ = fs::temp_directory_path() / ("pentrail-home-" + std::to_string(::getpid()));
        fs::create_directories(home_ / ".config");
        fs::create_directories(home_ / "Pictures");
        fs::create_directories(home_ / "Bilder");
        earlier_folder_ = fs::current_path();
        fs::current_path(home_);
        ::setenv("HOME", home_.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        // Goes back first, so that the process is not left standing in a folder that is gone.
        fs::current_path(earlier_folder_);
        fs::remove_all(home_);
    }

    fs::path settings() const { return home_ / ".config" / "user-dirs.dirs"; }
    void write_settings(const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the test goes on.
        std::ofstream(settings()) << text;
    }

    fs::path home_;
    fs::path earlier_folder_;
};

TEST_F(PicturesFolderOfHome, IsTheFolderThatTheSettingsFileNames) {
    write_settings("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(host::pictures_folder(), home_ / "Bilder");
}

TEST_F(PicturesFolderOfHome, ASettingsFileThatIsNoRegularFileIsNotRead) {
    struct Row {
        const char* name;
        void (*make)(const fs::path& settings);
    };
    const Row rows[] = {
        // Opened for reading, a FIFO would wait for a writer for ever.
        {"a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        // Read to its end, it would never end.
        {"a link to /dev/zero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }},
        {"a folder", [](const fs::path& path) { fs::create_directory(path); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.make(settings());
        // Pictures under the home folder is the fallback, so getting it shows that the settings
        // were passed over.
        EXPECT_EQ(host::pictures_folder(), home_ / "Pictures");
        // Removes the link itself and not /dev/zero, and clears the path for the next row.
        fs::remove(settings());
    }
}

TEST_F(PicturesFolderOfHome, OnlyTheStartOfAnEndlessSettingsFileIsRead) {
    // The setting stands after a comment line of 1 MiB, beyond the part that is read, so Bilder is
    // not found.
    write_settings(std::string(1 << 20, '#') + "\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(host::pictures_folder(), home_ / "Pictures");
}

TEST_F(PicturesFolderOfHome, WithoutAHomeTheCurrentFolderSettingsCountForNothing) {
    // The current folder is the temporary home, so a relative path built from an empty or a `.`
    // home could lead to this file, and the result would be / instead.
    write_settings("XDG_PICTURES_DIR=\"/\"\n");
    for (const char* home : {"", "."}) {
        SCOPED_TRACE(std::string("HOME=") + home);
        ::setenv("HOME", home, 1);
        EXPECT_EQ(host::pictures_folder(), host::current_folder);
    }
    ::unsetenv("HOME");
    EXPECT_EQ(host::pictures_folder(), host::current_folder);
}

class SavePng : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("pentrail-save-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        // A folder lists its entries in no given order. Sorted, `-` comes before `.`, which puts
        // pentrail-2.png ahead of pentrail.png.
        std::sort(names.begin(), names.end());
        return names;
    }

    host::IndexedImage image() const { return {2, 1, pixels_, palette_, 6, 5}; }

    fs::path folder_;
    std::array<std::uint8_t, 2> pixels_{0, 3};
    std::array<host::Rgb, 4> palette_{{{0, 0, 0}, {0, 0, 0xAA}, {0, 0xAA, 0}, {0xFF, 0xFF, 0xFF}}};
};

TEST_F(SavePng, NumbersANameThatIsTakenRatherThanOverwriteIt) {
    // The same name is asked for three times. The numbers begin at 2, as the first file goes
    // without one.
    for (const char* expected : {"pentrail.png", "pentrail-2.png", "pentrail-3.png"}) {
        const host::SaveOutcome outcome = host::save_png(image(), folder_, "pentrail.png");
        EXPECT_TRUE(outcome.is_saved);
        EXPECT_EQ(outcome.text, expected);
    }
    EXPECT_EQ(files(),
              (std::vector<std::string>{"pentrail-2.png", "pentrail-3.png", "pentrail.png"}));
    EXPECT_GT(fs::file_size(folder_ / "pentrail.png"), 0u);
}

TEST_F(SavePng, AFolderThatIsNotThereGivesTheReasonAndNoFile) {
    // The missing folder is not created: the save fails, and the system's text for the error comes
    // back in place of a file name.
    const host::SaveOutcome outcome = host::save_png(image(), folder_ / "gone", "pentrail.png");
    EXPECT_FALSE(outcome.is_saved);
    EXPECT_EQ(outcome.text, "No such file or directory");
    EXPECT_TRUE(files().empty());
}

}  // namespace
