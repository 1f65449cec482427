#include "host/save/saved_picture.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "host/picture/picture_name.hpp"

namespace host {
namespace {

constexpr std::string_view pictures_key = "XDG_PICTURES_DIR=";
constexpr std::string_view home_prefix = "$HOME";
constexpr int most_tries = 1000;
// Far more than any user-dirs.dirs holds: the most of a settings file that is read.
constexpr std::size_t most_settings_bytes = 64 * 1024;

// The folder an environment variable names, when it names one by its whole path; a relative one
// would make the current folder's files the user's.
std::optional<std::filesystem::path> folder_named_by(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value || *value != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> user_dirs_file(
    const std::optional<std::filesystem::path>& home) {
    std::optional<std::filesystem::path> folder = folder_named_by("XDG_CONFIG_HOME");
    if (!folder && home) {
        folder = *home / ".config";
    }
    if (!folder) {
        return std::nullopt;
    }
    return *folder / "user-dirs.dirs";
}

// The start of a settings file, when it is a regular file: opened without waiting (a FIFO would
// wait for a writer) and read no further than the bound (a device may never end).
std::string settings_text_of(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::string text;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        text.resize(most_settings_bytes);
        std::size_t length = 0;
        while (length < text.size()) {
            const ssize_t count = ::read(fd, text.data() + length, text.size() - length);
            if (count <= 0) {
                break;
            }
            length += static_cast<std::size_t>(count);
        }
        text.resize(length);
    }
    ::close(fd);
    return text;
}

bool is_folder(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

mode_t current_umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::string reason_of(int error) {
    return std::strerror(error);
}

// Gives the temporary file its final name, never over another file: the outcome, or the error.
SaveOutcome rename_without_overwriting(const std::filesystem::path& temporary,
                                       const std::filesystem::path& folder,
                                       const std::string& name) {
    for (int number = 1; number <= most_tries; ++number) {
        const std::string candidate = numbered(name, number);
        const std::filesystem::path final_path = folder / candidate;
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, final_path.c_str(),
                        RENAME_NOREPLACE) == 0) {
            return {true, candidate};
        }
        if (errno != EEXIST) {
            break;
        }
    }
    const int error = errno;
    ::unlink(temporary.c_str());
    return {false, reason_of(error)};
}

}  // namespace

std::optional<std::filesystem::path> pictures_folder_in(std::string_view user_dirs,
                                                        const std::filesystem::path& home) {
    std::optional<std::filesystem::path> folder;
    std::istringstream lines{std::string(user_dirs)};
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(pictures_key)) {
            continue;
        }
        std::string value = line.substr(pictures_key.size());
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
            continue;
        }
        value = value.substr(1, value.size() - 2);
        if (value.starts_with(home_prefix) && !home.empty()) {
            folder = home / std::filesystem::path(value.substr(home_prefix.size())).relative_path();
        } else if (value.starts_with('/')) {
            folder = value;
        }
    }
    return folder;
}

std::filesystem::path pictures_folder() {
    const std::optional<std::filesystem::path> home = folder_named_by("HOME");
    if (const auto settings = user_dirs_file(home)) {
        const auto folder =
            pictures_folder_in(settings_text_of(*settings), home.value_or(std::filesystem::path()));
        if (folder && is_folder(*folder)) {
            return *folder;
        }
    }
    if (home && is_folder(*home / "Pictures")) {
        return *home / "Pictures";
    }
    return current_folder;
}

SaveOutcome save_png(const IndexedImage& image, const std::filesystem::path& folder,
                     const std::string& name) {
    std::string temporary = (folder / ".pentrail-XXXXXX").string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return {false, reason_of(errno)};
    }
    ::fchmod(fd, 0666 & ~current_umask());
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return {false, reason_of(error)};
    }
    // A full disk may show only when the last bytes are flushed, or at the file's close.
    errno = 0;
    bool is_written = write_png(file, image) && std::fflush(file) == 0 && ::fsync(fd) == 0;
    int error = errno;
    if (std::fclose(file) != 0 && is_written) {
        is_written = false;
        error = errno;
    }
    if (!is_written) {
        ::unlink(temporary.c_str());
        return {false, reason_of(error != 0 ? error : EIO)};
    }
    return rename_without_overwriting(temporary, folder, name);
}

}  // namespace host
