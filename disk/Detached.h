#pragma once

#include <functional>

namespace disk {

// Work on a thread that nobody waits for. A disk the system holds up (a dead network mount,
// a drive that never answers) keeps such a thread in its call for as long as it likes, while
// the window goes back and the program ends without it. The work must own everything it
// uses, and hand its result over through a Mailbox.
class Detached {
public:
    // Raises std::system_error, and runs nothing, when the system starts no thread.
    static void Run(std::function<void()> work);
    // The threads started here that are still at work, so that a test can wait for them.
    static int Running() noexcept;
    // Of those, the threads whose work has not begun yet: the system made them and has not
    // run them, so that a test that waited in vain can tell such a thread from a stuck one.
    static int Unstarted() noexcept;
};

} // namespace disk
