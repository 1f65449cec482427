/*
 * Buffers standard input between next_ and end_, the bytes read but not yet taken. The kind of
 * handle, settled once at construction, decides how much a read may fetch, because only a file's
 * surplus can be returned.
 */
#include "host/windows/standard_input.hpp"

namespace host {

StandardInput::StandardInput() : handle_(::GetStdHandle(STD_INPUT_HANDLE)) {
    switch (::GetFileType(handle_)) {
        case FILE_TYPE_DISK:
            kind_ = Kind::file;
            break;
        case FILE_TYPE_PIPE:
            kind_ = Kind::pipe;
            break;
        default:
            kind_ = Kind::other;
    }
}

bool StandardInput::is_readable() const {
    DWORD waiting = 0;
    // A pipe whose writer has gone fails the look: its end is there to read.
    return kind_ != Kind::pipe ||
           !::PeekNamedPipe(handle_, nullptr, 0, nullptr, &waiting, nullptr) || waiting > 0;
}

StandardInput::Outcome StandardInput::read_more() {
    const DWORD wanted = is_file() ? static_cast<DWORD>(buffer_.size()) : 1;
    DWORD count = 0;
    // A successful read of zero bytes is the end as well.
    if (!::ReadFile(handle_, buffer_.data(), wanted, &count, nullptr) || count == 0) {
        next_ = end_ = 0;
        return Outcome::ended;
    }
    next_ = 0;
    end_ = count;
    return Outcome::read;
}

void StandardInput::give_back_unused() {
    if (is_file() && next_ < end_) {
        LARGE_INTEGER back{};
        // With 65536 bytes read and 100 taken, the pointer moves back by 65436.
        back.QuadPart = -static_cast<LONGLONG>(end_ - next_);
        ::SetFilePointerEx(handle_, back, nullptr, FILE_CURRENT);
    }
    next_ = end_ = 0;
}

}  // namespace host
