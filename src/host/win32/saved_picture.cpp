// Saving the picture on Windows: into the user's Pictures folder, under a name no other file has.
#include "host/save/saved_picture.hpp"

#include <shlobj.h>
#include <windows.h>

#include <array>
#include <cstdio>

#include "host/picture/picture_name.hpp"
#include "unicode.hpp"

namespace host {
namespace {

// Bounds the search for a free name, so that a folder full of earlier pictures ends in an error
// rather than an endless loop.
constexpr int most_tries = 1000;

// Windows' own text of an error, without its line break.
std::string reason_of(DWORD error) {
    std::array<wchar_t, 256> text{};
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                         0, text.data(), static_cast<DWORD>(text.size()), nullptr);
    std::string reason = win32::utf8_of({text.data(), length});
    while (!reason.empty() &&
           (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) {
        reason.pop_back();
    }
    // The text is empty when Windows has none for the code: error 1234 would then read "error
    // 1234".
    return reason.empty() ? "error " + std::to_string(error) : reason;
}

bool write_whole(const std::filesystem::path& path, const IndexedImage& image) {
    std::FILE* file = ::_wfopen(path.c_str(), L"wb");
    if (!file) {
        return false;
    }
    const bool is_written = write_png(file, image) && std::fflush(file) == 0;
    // The close stands first so that it runs after a failed write too; a failed close also fails
    // the whole.
    return std::fclose(file) == 0 && is_written;
}

// Gives the temporary file its final name, never over another file: the outcome, or the error.
SaveOutcome rename_without_overwriting(const std::filesystem::path& temporary,
                                       const std::filesystem::path& folder,
                                       const std::string& name) {
    DWORD error = ERROR_SUCCESS;
    for (int number = 1; number <= most_tries; ++number) {
        const std::string candidate = numbered(name, number);
        if (::MoveFileExW(temporary.c_str(), (folder / candidate).c_str(),
                          MOVEFILE_WRITE_THROUGH)) {
            return {true, candidate};
        }
        error = ::GetLastError();
        // Only a taken name is worth another number. After any other error the loop stops, and
        // that error, kept from before the deletion, gives the reason.
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
            break;
        }
    }
    ::DeleteFileW(temporary.c_str());
    return {false, reason_of(error)};
}

}  // namespace

// Falls back to current_folder when Windows cannot name or create the Pictures folder.
std::filesystem::path pictures_folder() {
    PWSTR path = nullptr;
    std::filesystem::path folder = current_folder;
    if (::SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &path) == S_OK) {
        folder = path;
    }
    ::CoTaskMemFree(path);
    return folder;
}

// Writes under a temporary name in the target folder itself and renames only a complete file, so a
// failed write never leaves half a picture under the final name.
SaveOutcome save_png(const IndexedImage& image, const std::filesystem::path& folder,
                     const std::string& name) {
    std::array<wchar_t, MAX_PATH> temporary{};
    // The 0 has Windows choose a unique name and create the empty file, which the write then opens
    // and every failure path deletes.
    if (!::GetTempFileNameW(folder.c_str(), L"pen", 0, temporary.data())) {
        return {false, reason_of(::GetLastError())};
    }
    if (!write_whole(temporary.data(), image)) {
        // Read before the deletion below, which can replace the thread's last error.
        const DWORD error = ::GetLastError();
        ::DeleteFileW(temporary.data());
        return {false, reason_of(error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT)};
    }
    return rename_without_overwriting(temporary.data(), folder, name);
}

}  // namespace host
