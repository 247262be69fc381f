/*
 * Checks the parser for single lines of /proc/locks and the scan that uses such lines to tell who
 * holds a package lock. Some tests take real locks, partly in forked children, because a POSIX
 * lock belongs to a process and the scan should name a process other than the test. The others
 * write their own proc folder, which allows lines the running kernel would not give on request. A
 * waiting child can only be seen once its call has blocked, so the scan is repeated until it shows
 * up.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "LinuxRestartTestSupport.h"
#include "linux/PackageLocks.h"

namespace lullwick::linuxrestart {
namespace {

using testing::TempDir;

TEST(ProcLockLine, ReadsEveryShapeTheKernelWrites) {
    struct Case {
        const char* line;
        std::optional<ProcLockLine> expected;
    };
    // The values fill the struct by position, so their order has to follow its fields.
    const auto lock = [](std::int64_t id, bool waiter, const char* kind, const char* mode, const char* access,
                         std::optional<Pid> pid, bool hasInode, unsigned major, unsigned minor, std::uint64_t inode) {
        return ProcLockLine{id, waiter, kind, mode, access, pid, hasInode, major, minor, inode};
    };
    const std::vector<Case> cases{
        {"1: POSIX  ADVISORY  WRITE 1234 08:01:1311247 0 EOF",
         lock(1, false, "POSIX", "ADVISORY", "WRITE", 1234, true, 8, 1, 1311247)},
        {"2: FLOCK  ADVISORY  READ  567 00:1a:345 0 EOF", lock(2, false, "FLOCK", "ADVISORY", "READ", 567, true, 0, 0x1a, 345)},
        {"3: OFDLCK ADVISORY  WRITE -1 fe:00:10953786 0 EOF",
         lock(3, false, "OFDLCK", "ADVISORY", "WRITE", std::nullopt, true, 0xfe, 0, 10953786)},
        {"4: POSIX  MANDATORY READ  99 103:02:7 100 199", lock(4, false, "POSIX", "MANDATORY", "READ", 99, true, 0x103, 2, 7)},
        {"4: -> POSIX  ADVISORY  WRITE 4321 08:01:1311247 0 EOF",
         lock(4, true, "POSIX", "ADVISORY", "WRITE", 4321, true, 8, 1, 1311247)},
        {"4: -> -> FLOCK  ADVISORY  WRITE 4322 08:01:1311247 0 EOF",
         lock(4, true, "FLOCK", "ADVISORY", "WRITE", 4322, true, 8, 1, 1311247)},
        {"5: LEASE  ACTIVE    READ  789 00:2c:1200 0 EOF", lock(5, false, "LEASE", "ACTIVE", "READ", 789, true, 0, 0x2c, 1200)},
        {"6: LEASE  BREAKER   UNLCK 790 00:2c:1201 0 EOF", lock(6, false, "LEASE", "BREAKER", "UNLCK", 790, true, 0, 0x2c, 1201)},
        {"7: POSIX  ADVISORY  WRITE 42 <none>:0 0 EOF", lock(7, false, "POSIX", "ADVISORY", "WRITE", 42, false, 0, 0, 0)},
        {"\t8:\tPOSIX\tADVISORY\tWRITE\t7\t08:01:9\t0\tEOF", lock(8, false, "POSIX", "ADVISORY", "WRITE", 7, true, 8, 1, 9)},
        {"", std::nullopt},
        {"garbage", std::nullopt},
        {"1 POSIX  ADVISORY  WRITE 1234 08:01:1311247 0 EOF", std::nullopt},    // no colon after the id
        {"1: POSIX  ADVISORY  WRITE 1234 08:01:1311247 0", std::nullopt},       // a column missing
        {"1: POSIX  ADVISORY  WRITE 1234 08:01:1311247 0 EOF x", std::nullopt}, // one too many
        {"1: POSIX  ADVISORY  WRITE abc 08:01:1311247 0 EOF", std::nullopt},
        {"1: POSIX  ADVISORY  WRITE 12 08:zz:1311247 0 EOF", std::nullopt},
        {"1: POSIX  ADVISORY  WRITE 12 08:01 0 EOF", std::nullopt},
        {"1: POSIX  ADVISORY  WRITE 12 08:01:-5 0 EOF", std::nullopt},
        {"1: POSIX  ADVISORY  WRITE 12 08:01:99999999999999999999999 0 EOF", std::nullopt},
        {"1: POSIX  ADVISORY  WRITE 12 08:01:5 0 END", std::nullopt},
        {"x: POSIX  ADVISORY  WRITE 12 08:01:5 0 EOF", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parseProcLockLine(c.line), c.expected);
    }
}

// A child process that takes a lock on a file and keeps it until it is killed.
class LockingChild {
public:
    // posixWait blocks until the lock is free, while the other two give up at once if it is taken.
    enum class Kind { posix, posixWait, flock };

    // Returns once the child has sent a byte or ended. After posix or flock the lock is then held;
    // after posixWait the child is only about to ask for it.
    LockingChild(const std::string& path, Kind kind) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::prctl(PR_SET_NAME, kind == Kind::posixWait ? "lockwaiter" : "lockholder");
            // Opened in the child, and never closed, because closing any descriptor of the file
            // would drop the process's POSIX locks on it.
            const int fd = ::open(path.c_str(), O_RDWR);
            // _exit ends the child without running the test program's exit handlers or flushing
            // output buffers copied by fork.
            if (fd < 0) ::_exit(2);
            if (kind == Kind::posixWait) {
                // Tell the parent first: the wait for the lock below blocks.
                (void)!::write(ready[1], "w", 1);
            }
            int taken = 0;
            if (kind == Kind::flock) {
                taken = ::flock(fd, LOCK_EX | LOCK_NB);
            } else {
                // Zeroed, so start and length are 0. With SEEK_SET that covers the whole file,
                // which /proc/locks shows as "0 EOF".
                struct flock lock {};
                lock.l_type = F_WRLCK;
                lock.l_whence = SEEK_SET;
                taken = ::fcntl(fd, kind == Kind::posix ? F_SETLK : F_SETLKW, &lock);
            }
            if (taken != 0) ::_exit(3);
            // Sent only after the lock was taken, so the parent never goes on too early.
            if (kind != Kind::posixWait) (void)!::write(ready[1], "l", 1);
            // A loop, since pause returns after a handled signal and the lock has to last until
            // the kill.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        // The parent has closed its own write end by now. A child that fails closes the last one
        // when it exits, so read returns 0 and ready stays false instead of blocking for good.
        m_ready = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    // The kernel drops the child's locks when it dies. Waiting for it means they are gone, and no
    // zombie is left, when the destructor returns.
    ~LockingChild() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // A copy would kill and wait for the same process a second time.
    LockingChild(const LockingChild&) = delete;
    LockingChild& operator=(const LockingChild&) = delete;

    pid_t pid() const { return m_pid; }
    // False as well when pipe or fork failed, as m_pid is then still -1.
    bool ready() const { return m_pid > 0 && m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

// Waits until /proc/locks lists a waiter for the file, as the child's blocking call
// may not have reached the kernel when it said it was about to.
bool waitForWaiter(const PackageLockPaths& paths, pid_t waiter) {
    // Up to 200 tries with 10 ms between them, so it gives up after two seconds or a little more.
    for (int i = 0; i < 200; ++i) {
        const PackageLockScan scan = scanPackageLocks(paths);
        for (const LockHolder& holder : scan.holders) {
            for (Pid pid : holder.waiters) {
                if (pid == waiter) return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(PackageLocks, NamesTheRealHolderOfALockThroughProcLocks) {
    TempDir temp;
    const std::string frontend = temp.write("var/lib/dpkg/lock-frontend", "");
    const std::string lists = temp.write("var/lib/apt/lists/lock", "");
    const std::string idle = temp.write("var/lib/dpkg/lock", "");
    PackageLockPaths paths;
    // One file for each state: locked with a waiter, present but free, locked by flock, and
    // missing.
    paths.lockFiles = {frontend, idle, lists, temp / "var/cache/apt/archives/lock"};

    const PackageLockScan before = scanPackageLocks(paths);
    ASSERT_TRUE(before.locksReadable) << before.locksError;
    EXPECT_TRUE(before.holders.empty());
    // Only the missing file is reported here. A file that exists without a lock is neither absent
    // nor held.
    EXPECT_EQ(before.absentFiles, std::vector<std::string>{temp / "var/cache/apt/archives/lock"});

    LockingChild holder(frontend, LockingChild::Kind::posix);
    ASSERT_TRUE(holder.ready());
    LockingChild flocker(lists, LockingChild::Kind::flock);
    ASSERT_TRUE(flocker.ready());
    // Started after the holder is known to have the lock; the other way round it would get the
    // lock itself and never wait. It is also destroyed before the holder, so it never gets its
    // turn.
    LockingChild waiter(frontend, LockingChild::Kind::posixWait);
    ASSERT_TRUE(waiter.ready());
    ASSERT_TRUE(waitForWaiter(paths, waiter.pid()));

    const PackageLockScan scan = scanPackageLocks(paths);
    ASSERT_TRUE(scan.locksReadable);
    // Two and not three: the waiter is filed under the lock it waits for and is no holder of its
    // own.
    ASSERT_EQ(scan.holders.size(), 2u);
    const LockHolder& first = scan.holders[0];
    EXPECT_EQ(first.lockFile, frontend);
    EXPECT_EQ(first.kind, "POSIX");
    EXPECT_EQ(first.access, "WRITE");
    EXPECT_EQ(first.pid, std::optional<Pid>(holder.pid()));
    // The name the child gave itself with prctl, which differs from that of the test program.
    EXPECT_EQ(first.comm, std::optional<std::string>("lockholder"));
    ASSERT_TRUE(first.commandLine);
    // The child was forked without starting another program, so it still has the test's command
    // line. The test program's path must therefore contain test_linux.
    EXPECT_NE(first.commandLine->find("test_linux"), std::string::npos);
    EXPECT_EQ(first.waiters, std::vector<Pid>{waiter.pid()});

    const LockHolder& second = scan.holders[1];
    EXPECT_EQ(second.lockFile, lists);
    EXPECT_EQ(second.kind, "FLOCK");
    EXPECT_EQ(second.pid, std::optional<Pid>(flocker.pid()));
    EXPECT_TRUE(second.waiters.empty());
}

TEST(PackageLocks, AnOpenFileDescriptionLockHasNoPid) {
    TempDir temp;
    const std::string file = temp.write("lock", "");
    const int fd = ::open(file.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // Zeroed for a second reason here: the kernel refuses an open file description lock unless
    // l_pid is 0.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0) << std::strerror(errno);

    PackageLockPaths paths;
    paths.lockFiles = {file};
    // Scanned before the close, which gives the lock up. Such a lock belongs to the open file and
    // not to a process, so the kernel lists -1 for its pid.
    const PackageLockScan scan = scanPackageLocks(paths);
    ::close(fd);
    ASSERT_EQ(scan.holders.size(), 1u);
    EXPECT_EQ(scan.holders[0].kind, "OFDLCK");
    EXPECT_FALSE(scan.holders[0].pid);
    EXPECT_FALSE(scan.holders[0].comm);
}

TEST(PackageLocks, ReadsAnyProcRootAndCountsLinesThatDoNotParse) {
    TempDir temp;
    const std::string lockFile = temp.write("lock-frontend", "");
    struct stat info {};
    ASSERT_EQ(::stat(lockFile.c_str(), &info), 0);
    char where[64];
    // Written as the kernel does, hexadecimal device numbers and a decimal inode, so that the made
    // lines point at the real file.
    std::snprintf(where, sizeof where, "%02x:%02x:%llu", ::major(info.st_dev), ::minor(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    char otherDevice[64];
    std::snprintf(otherDevice, sizeof otherDevice, "%02x:%02x:%llu", ::major(info.st_dev) + 1, ::minor(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));

    // Of these lines only the last two with text count for the file: the first is on another
    // device and the UNLCK one holds nothing. The closing empty line is not counted as unparsed,
    // although the line parser gives nothing for it.
    temp.write("proc/locks", std::string("1: POSIX  ADVISORY  WRITE 777 ") + otherDevice + " 0 EOF\n" +
                                 "this line is not a lock\n" + "2: POSIX  ADVISORY  UNLCK 778 " + where + " 0 EOF\n" +
                                 "3: POSIX  ADVISORY  WRITE 4242 " + where + " 0 EOF\n" +
                                 "3: -> POSIX  ADVISORY  WRITE 4243 " + where + " 0 EOF\n" + "\n");
    temp.write("proc/4242/comm", "apt-get\n");
    // The length of 24 takes in the literal's own closing NUL as well, so the file ends in two.
    // The command line expected below still has no blank at its end.
    temp.write("proc/4242/cmdline", std::string("apt-get\0install\0-y\0vim\0", 24));

    PackageLockPaths paths;
    paths.procRoot = temp / "proc";
    paths.lockFiles = {lockFile, temp / "missing-lock"};
    const PackageLockScan scan = scanPackageLocks(paths);
    ASSERT_TRUE(scan.locksReadable);
    EXPECT_EQ(scan.unparsedLines, 1u);
    EXPECT_EQ(scan.absentFiles, std::vector<std::string>{temp / "missing-lock"});
    ASSERT_EQ(scan.holders.size(), 1u);  // the same inode on another device is another file
    EXPECT_EQ(scan.holders[0].pid, std::optional<Pid>(4242));
    EXPECT_EQ(scan.holders[0].comm, std::optional<std::string>("apt-get"));
    EXPECT_EQ(scan.holders[0].commandLine, std::optional<std::string>("apt-get install -y vim"));
    // There is no folder for 4243, so the waiter is known from its line alone.
    EXPECT_EQ(scan.holders[0].waiters, std::vector<Pid>{4243});

    // A holder that has gone leaves its pid, without a name.
    temp.write("proc/locks", std::string("9: POSIX  ADVISORY  WRITE 5151 ") + where + " 0 EOF\n");
    const PackageLockScan gone = scanPackageLocks(paths);
    ASSERT_EQ(gone.holders.size(), 1u);
    EXPECT_EQ(gone.holders[0].pid, std::optional<Pid>(5151));
    EXPECT_FALSE(gone.holders[0].comm);
    EXPECT_FALSE(gone.holders[0].commandLine);
}

TEST(PackageLocks, SaysSoWhenProcLocksCannotBeRead) {
    TempDir temp;
    PackageLockPaths paths;
    paths.procRoot = temp / "no-proc";
    paths.lockFiles = {temp.write("lock", "")};
    const PackageLockScan scan = scanPackageLocks(paths);
    EXPECT_FALSE(scan.locksReadable);
    // The message has to name the file that was tried and say why it failed, so that an empty list
    // of holders is not read as "no locks".
    EXPECT_NE(scan.locksError.find(temp / "no-proc/locks"), std::string::npos);
    EXPECT_NE(scan.locksError.find(": not there"), std::string::npos) << scan.locksError;
    EXPECT_TRUE(scan.holders.empty());
}

}  // namespace
}  // namespace lullwick::linuxrestart
