#include "host/save/saved_picture.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(PicturesFolder, IsTheFolderThatUserDirsNames) {
    struct Row {
        const char* name;
        const char* user_dirs;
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
        EXPECT_EQ(host::pictures_folder_in(row.user_dirs, "/home/ada"), row.folder);
    }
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
        std::sort(names.begin(), names.end());
        return names;
    }

    host::IndexedImage image() const { return {2, 1, pixels_, palette_, 6, 5}; }

    fs::path folder_;
    std::array<std::uint8_t, 2> pixels_{0, 3};
    std::array<host::Rgb, 4> palette_{{{0, 0, 0}, {0, 0, 0xAA}, {0, 0xAA, 0}, {0xFF, 0xFF, 0xFF}}};
};

TEST_F(SavePng, NumbersANameThatIsTakenRatherThanOverwriteIt) {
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
    const host::SaveOutcome outcome = host::save_png(image(), folder_ / "gone", "pentrail.png");
    EXPECT_FALSE(outcome.is_saved);
    EXPECT_EQ(outcome.text, "No such file or directory");
    EXPECT_TRUE(files().empty());
}

}  // namespace
