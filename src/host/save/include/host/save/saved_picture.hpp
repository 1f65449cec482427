#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/image/indexed_image.hpp"

namespace host {

// Where a saved picture goes: the user's pictures folder (XDG's PICTURES user directory, from
// $XDG_CONFIG_HOME/user-dirs.dirs), else ~/Pictures when it exists, else the current folder. The
// settings file counts only as a regular file, and HOME and XDG_CONFIG_HOME only as whole paths:
// without them there are no user settings. On Windows: the user's Pictures folder, else the
// current folder.
std::filesystem::path pictures_folder();

// Where pictures_folder saves when the user has no pictures folder.
inline const std::filesystem::path current_folder = ".";

// The folder that a user-dirs.dirs text (Linux only) names for XDG_PICTURES_DIR, with $HOME as
// `home`; none under $HOME when `home` is empty.
std::optional<std::filesystem::path> pictures_folder_in(std::string_view user_dirs,
                                                        const std::filesystem::path& home);

// What became of a save: the name of the file written, or why none was.
struct SaveOutcome {
    bool is_saved;
    std::string text;
};

// Writes `image` into `folder` under `name`, or with -2, -3, ... added before its extension
// rather than overwrite a file. It is written under a temporary name in the same folder first,
// so that a failed save never leaves a part of a file under the final name.
SaveOutcome save_png(const IndexedImage& image, const std::filesystem::path& folder,
                     const std::string& name);

// What the window's title says after a save into `folder` (as pictures_folder gave it): where
// the picture went, its whole path and that there was no pictures folder when it went into the
// current one; or why it was not saved.
std::string save_message(const SaveOutcome& outcome, const std::filesystem::path& folder);

}  // namespace host
