// One line of /proc/locks at a time, as the package-lock scan reads the file.
#include <string>

#include "FuzzSupport.h"
#include "linux/PackageLocks.h"
#include "base/Text.h"

using namespace lullwick;
using namespace lullwick::linuxrestart;

namespace {

// A field as the line parser must return it: split at blanks, so never empty and never holding a
// space or a tab.
bool isWord(const std::string& s) {
    return !s.empty() && s.find(' ') == std::string::npos && s.find('\t') == std::string::npos &&
           text::isValidUtf8(s);
}

char hexDigit(unsigned v) { return "0123456789abcdef"[v & 0xfu]; }

std::string hex(unsigned v) {
    // Lower-case hex of at least two digits, built from the last digit forward: 0 gives "00", 8
    // gives "08" and 259 gives "103". The loop runs once even for 0, so there is a digit to pad.
    std::string out;
    do {
        out.insert(out.begin(), hexDigit(v));
        v >>= 4;
    } while (v != 0);
    if (out.size() < 2) out.insert(out.begin(), '0');
    return out;
}

// The line as the kernel would write this lock.
std::string kernelLine(const ProcLockLine& lock) {
    std::string line = std::to_string(lock.id) + ": ";
    if (lock.blockedWaiter) line += "-> ";
    line += lock.kind + " " + lock.mode + " " + lock.access + " ";
    // A lock without a pid is written as -1, which must read back as no pid; a pid that is present
    // is above 0.
    line += lock.pid ? std::to_string(*lock.pid) : std::string("-1");
    line += " ";
    if (lock.hasInode) {
        // The device numbers are in hex but the inode is decimal, so mixing the two would break
        // the round trip.
        line += hex(lock.deviceMajor) + ":" + hex(lock.deviceMinor) + ":" + std::to_string(lock.inode);
    } else {
        line += "<none>:0";
    }
    // The range is the same for all locks. The result is compared with the parsed fields, not with
    // the original line.
    line += " 0 EOF";
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::string_view line : text::splitLines(fuzz::bytes(data, size))) {
        const std::optional<ProcLockLine> lock = parseProcLockLine(line);
        if (!lock) continue;
        LULLWICK_FUZZ_CHECK(isWord(lock->kind));
        LULLWICK_FUZZ_CHECK(isWord(lock->mode));
        LULLWICK_FUZZ_CHECK(isWord(lock->access));
        if (lock->pid) LULLWICK_FUZZ_CHECK(*lock->pid > 0);
        if (!lock->hasInode) {
            LULLWICK_FUZZ_CHECK(lock->deviceMajor == 0 && lock->deviceMinor == 0 && lock->inode == 0);
        }
        // Written back in the kernel's own shape, the line reads the same.
        const std::optional<ProcLockLine> again = parseProcLockLine(kernelLine(*lock));
        LULLWICK_FUZZ_CHECK(again.has_value());
        LULLWICK_FUZZ_CHECK(*again == *lock);
    }
    return 0;
}
