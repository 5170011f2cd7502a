// Another Windows program that keeps a file to itself: it opens the file sharing nothing, says
// "held", and lets go once the second file named appears.

#include <cstdio>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fputs("usage: hold_file FILE RELEASE-FILE\n", stderr);
        return 2;
    }
    const HANDLE file = ::CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hold_file: cannot open the file: error %lu\n", ::GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    while (::GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES)
        ::Sleep(50);
    ::CloseHandle(file);
    return 0;
}
