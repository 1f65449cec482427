/*
 * Builds the text a save adds to a title, beginning with " - ".
 */
#include <system_error>

#include "host/save/saved_picture.hpp"

namespace host {

std::string save_message(const SaveOutcome& outcome, const std::filesystem::path& folder) {
    if (!outcome.is_saved) {
        return " - not saved: " + outcome.text;
    }
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(folder / outcome.text, error);
    // From "." the absolute path holds "/./", which lexically_normal removes; on error the joined
    // path stands.
    std::string message =
        " - saved " + (error ? folder / outcome.text : whole.lexically_normal()).string();
    if (folder == current_folder) {
        message += " (no pictures folder)";
    }
    return message;
}

}  // namespace host
