// windows_pipe FILE PROGRAM: runs PROGRAM with a pipe of Windows' own as its standard input,
// writes the bytes of FILE into it, and once PROGRAM ended, writes what it left in the pipe to
// standard output. Exits with PROGRAM's exit status, or 125 when it cannot run it. (Wine gives a
// program started from a Linux shell that shell's pipe instead, which is not a Windows pipe.)
#include <windows.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

constexpr int cannot_run = 125;

struct Feed {
    HANDLE file;
    HANDLE pipe;
};

// Copies the file into the pipe, then closes the pipe's end: its reader then sees the end.
DWORD WINAPI feed(void* parameter) {
    const auto& [file, pipe] = *static_cast<Feed*>(parameter);
    std::array<char, 64 * 1024> block{};
    DWORD count = 0;
    while (::ReadFile(file, block.data(), block.size(), &count, nullptr) && count > 0) {
        DWORD written = 0;
        if (!::WriteFile(pipe, block.data(), count, &written, nullptr)) {
            break;
        }
    }
    ::CloseHandle(pipe);
    return 0;
}

void copy_to_standard_output(HANDLE pipe) {
    std::array<char, 64 * 1024> block{};
    DWORD count = 0;
    HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    while (::ReadFile(pipe, block.data(), block.size(), &count, nullptr) && count > 0) {
        DWORD written = 0;
        ::WriteFile(output, block.data(), count, &written, nullptr);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fputs("usage: windows_pipe FILE PROGRAM\n", stderr);
        return cannot_run;
    }
    HANDLE file =
        ::CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    if (file == INVALID_HANDLE_VALUE || !::CreatePipe(&reader, &writer, &inherited, 0) ||
        !::SetHandleInformation(writer, HANDLE_FLAG_INHERIT, 0)) {
        return cannot_run;
    }
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = reader;
    start.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    std::wstring command = L"\"" + std::wstring(argv[2]) + L"\"";
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(argv[2], command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &start, &process)) {
        return cannot_run;
    }
    Feed fed{file, writer};
    HANDLE feeder = ::CreateThread(nullptr, 0, feed, &fed, 0, nullptr);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = cannot_run;
    ::GetExitCodeProcess(process.hProcess, &status);
    copy_to_standard_output(reader);
    ::WaitForSingleObject(feeder, INFINITE);
    return static_cast<int>(status);
}
