#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace lullwick {

// Tells when a live reading may have changed, while something is watching (the window
// while it is shown, `lullwick-report watch` while it runs); nothing watches otherwise.
// A sign is a hint to read again, not the change itself: the reader compares readings.
class ChangeWatch {
public:
    enum class Outcome { changed, quiet, interrupted };

    virtual ~ChangeWatch() = default;

    // Starts following the sources, on the calling thread: a change from when it returns
    // is signed by a later wait. Call it before the reading that later ones are compared
    // with, so that nothing changed in between goes unsigned; the first wait does it
    // otherwise. A watch that follows from the moment it is made needs nothing here.
    virtual void subscribe() {}
    // Waits up to `limit` for a sign of change. A burst of signs comes back as one.
    virtual Outcome waitForChange(std::chrono::milliseconds limit) = 0;
    // Ends the wait under way and every later one. Safe from another thread and from a
    // signal handler.
    virtual void interrupt() noexcept = 0;
    // The sources that cannot be watched just now, each with why ("GNOME session: …"),
    // retried on their own; empty when all are.
    virtual std::vector<std::string> unwatched() const = 0;
};

}  // namespace lullwick
