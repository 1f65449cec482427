#include "host/win32/standard_input.hpp"

namespace host::win32 {

// The pipe, the events by which the program asks for a byte and the thread says it read one (set
// until the program takes the byte), and what the read gave: the byte, or the end. The events
// order the two sides' use of the rest.
struct StandardInput::PipeReader {
    HANDLE pipe;
    HANDLE asked = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE read = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::uint8_t byte = 0;
    bool has_ended = false;

    static DWORD WINAPI run(void* reader) {
        auto& self = *static_cast<PipeReader*>(reader);
        while (::WaitForSingleObject(self.asked, INFINITE) == WAIT_OBJECT_0) {
            DWORD count = 0;
            self.has_ended = !::ReadFile(self.pipe, &self.byte, 1, &count, nullptr) || count == 0;
            ::SetEvent(self.read);
        }
        return 0;
    }
};

StandardInput::StandardInput()
    : handle_(::GetStdHandle(STD_INPUT_HANDLE)),
      is_file_(::GetFileType(handle_) == FILE_TYPE_DISK) {
    if (::GetFileType(handle_) != FILE_TYPE_PIPE) {
        return;
    }
    auto* reader = new PipeReader{handle_};
    HANDLE thread = ::CreateThread(nullptr, 0, PipeReader::run, reader, 0, nullptr);
    if (!thread) {
        // Without its thread the pipe is read as anything else is.
        delete reader;
        return;
    }
    ::CloseHandle(thread);
    pipe_reader_ = reader;
}

HANDLE StandardInput::ask_for_byte() {
    if (!is_asked_) {
        is_asked_ = true;
        ::SetEvent(pipe_reader_->asked);
    }
    return pipe_reader_->read;
}

StandardInput::Outcome StandardInput::take_byte_of_pipe() {
    ::WaitForSingleObject(ask_for_byte(), INFINITE);
    ::ResetEvent(pipe_reader_->read);
    is_asked_ = false;
    if (pipe_reader_->has_ended) {
        return Outcome::ended;
    }
    buffer_[0] = pipe_reader_->byte;
    next_ = 0;
    end_ = 1;
    return Outcome::read;
}

bool StandardInput::is_pipe_empty() {
    take_used_of_pipe();
    DWORD waiting = 0;
    // The byte the thread was asked for comes before any that wait.
    return is_asked_ || !::PeekNamedPipe(handle_, nullptr, 0, nullptr, &waiting, nullptr) ||
           waiting == 0;
}

bool StandardInput::peek_pipe() {
    DWORD count = 0;
    if (is_asked_ ||
        !::PeekNamedPipe(handle_, buffer_.data(), static_cast<DWORD>(buffer_.size()), &count,
                         nullptr, nullptr) ||
        count == 0) {
        return false;
    }
    next_ = 0;
    end_ = count;
    is_peeked_ = true;
    return true;
}

void StandardInput::take_used_of_pipe() {
    if (!is_peeked_) {
        return;
    }
    // The bytes are there: no one else reads the pipe while the program runs.
    std::size_t taken = 0;
    while (taken < next_) {
        DWORD count = 0;
        if (!::ReadFile(handle_, buffer_.data() + taken, static_cast<DWORD>(next_ - taken), &count,
                        nullptr) ||
            count == 0) {
            break;
        }
        taken += count;
    }
    is_peeked_ = false;
    next_ = end_ = 0;
}

StandardInput::Outcome StandardInput::read_more() {
    if (is_pipe()) {
        take_used_of_pipe();
        return peek_pipe() ? Outcome::read : take_byte_of_pipe();
    }
    const DWORD wanted = is_file_ ? static_cast<DWORD>(buffer_.size()) : 1;
    DWORD count = 0;
    if (!::ReadFile(handle_, buffer_.data(), wanted, &count, nullptr) || count == 0) {
        next_ = end_ = 0;
        return Outcome::ended;
    }
    next_ = 0;
    end_ = count;
    return Outcome::read;
}

void StandardInput::give_back_unused() {
    take_used_of_pipe();
    if (is_file_ && next_ < end_) {
        LARGE_INTEGER back{};
        back.QuadPart = -static_cast<LONGLONG>(end_ - next_);
        ::SetFilePointerEx(handle_, back, nullptr, FILE_CURRENT);
    }
    next_ = end_ = 0;
}

}  // namespace host::win32
