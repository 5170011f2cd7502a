#include "textfile/fingerprint/Fingerprint.h"

#include "textfile/io/Io.h"

#include <array>
#include <string_view>
#include <system_error>
#include <thread>

namespace textfile {

namespace {

// Read in pieces on the stack: on a thread of its own, a buffer from the heap would stay in
// that thread's malloc arena once the thread is gone.
constexpr std::size_t kPiece = std::size_t{256} << 10;

} // namespace

Fingerprint Fingerprint::While(NativeHandle fd, const std::function<void()>& work,
                               std::exception_ptr& workFailure) {
    const auto run = [&work, &workFailure] {
        try {
            work();
        } catch (...) {
            workFailure = std::current_exception();
        }
    };
    Fingerprint print;
    std::exception_ptr printFailure;
    try {
        // Joined when it goes, also when this thread's work failed.
        const std::jthread printing([&] {
            try {
                print = Of(fd);
            } catch (...) {
                printFailure = std::current_exception();
            }
        });
        run();
    } catch (const std::system_error&) {
        // No thread to be had: one after the other, which is only slower.
        run();
        print = Of(fd);
    }
    if (printFailure)
        std::rethrow_exception(printFailure);
    return print;
}

Fingerprint Fingerprint::Of(NativeHandle fd) {
    std::array<char, kPiece> piece;
    Blake2b hash;
    Fingerprint print;
    for (;;) {
        const std::size_t got = io::ReadAt(fd, piece.data(), piece.size(), print.size);
        if (got == 0)
            break;
        hash.Update(std::string_view(piece.data(), got));
        print.size += static_cast<FileOffset>(got);
    }
    print.digest = hash.Final();
    return print;
}

} // namespace textfile
