#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "base/ProcessRunner.h"
#include "base/Text.h"
#include "support/RealServices.h"

namespace lullwick {
namespace {

// The real systemd-journald in a mount namespace of its own (tmpfs over /run/systemd,
// /run/log and /var/log/journal, so nothing reaches the machine's journal), written to
// with logger as logind and Lullwick's record write: a lock taken, the lid closed, and
// logind refusing to suspend for the lock's process. lullwick-report history, in the
// same namespace, reads the local journal through sd-journal and names the holder with
// the record's reason.
constexpr const char* kScript = R"(set -e
# A system that runs no systemd (a container) may have no /run/systemd to mount over.
if [ ! -d /run/systemd ]; then mount -t tmpfs tmpfs /run; mkdir /run/systemd /run/log; fi
mount -t tmpfs tmpfs /run/systemd
mkdir -p /run/log
mount -t tmpfs tmpfs /run/log
mkdir -p /var/log/journal
mount -t tmpfs tmpfs /var/log/journal
/lib/systemd/systemd-journald &
journald=$!
trap 'kill $journald' EXIT
for i in $(seq 100); do [ -S /run/systemd/journal/socket ] && break; sleep 0.05; done
since=$(date '+%Y-%m-%d %H:%M:%S')
sleep 1
printf 'MESSAGE_ID=2d3f6086f2fc4b8b95da2d6c7050103a\nMESSAGE=borg took a lock on sleep\nSYSLOG_IDENTIFIER=lullwick-report\nLULLWICK_SOURCE=logind\nLULLWICK_HOLDER=borg\nLULLWICK_WHO=borg\nLULLWICK_WHY=Backing up /home to the NAS\nLULLWICK_WHAT=sleep\nLULLWICK_BLOCKS=idleSystem,system\nLULLWICK_UID=1000\nLULLWICK_PID=48213\nLULLWICK_PROCESS=systemd-inhibit\n' | logger --journald
printf 'MESSAGE_ID=b72ea4a2881545a0b50e200e55b9b070\nMESSAGE=Lid closed.\nSYSLOG_IDENTIFIER=systemd-logind\n' | logger --journald
printf 'MESSAGE=Refusing suspend operation, sleep is inhibited by UID 1000/alice, PID 48213/systemd-inhibit.\nSYSLOG_IDENTIFIER=systemd-logind\nPRIORITY=3\n' | logger --journald
for i in $(seq 100); do journalctl -q --no-pager SYSLOG_IDENTIFIER=systemd-logind | grep -q Refusing && break; sleep 0.05; done
"$0" history --since "$since" --format json
)";

TEST(HistoryRealJournal, TheLocalJournalNamesTheHolderWithTheRecordsReason) {
    if (::geteuid() != 0) GTEST_SKIP() << "the real journald runs in a mount namespace of its own: needs root";
    for (const char* tool : {"/usr/bin/unshare", "/lib/systemd/systemd-journald", "/usr/bin/logger"}) {
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    if (!testsupport::rootIsAMountPoint()) GTEST_SKIP() << testsupport::kRootIsNoMountPoint;
    PosixProcessRunner runner;
    const ProcessResult run = runner.run("/usr/bin/env", {"TZ=UTC", "LC_ALL=C.UTF-8", "/usr/bin/unshare", "--mount",
                                                          "--propagation", "private", "/bin/sh", "-c", kScript,
                                                          LULLWICK_REPORT_PATH});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const auto document = nlohmann::json::parse(run.standardOutput);
    EXPECT_EQ(document["origin"], "linuxJournal");
    EXPECT_EQ(document["source"], "the system journal");
    EXPECT_TRUE(document["recordKept"]);
    const auto& host = document["hosts"].at(0);
    EXPECT_EQ(host["headlineKind"], "didNotSleep");
    EXPECT_TRUE(text::contains(host["headline"].get<std::string>(), "borg (PID 48213, user alice): “Backing up /home to the NAS”"))
        << host["headline"];
    bool refused = false;
    for (const auto& event : host["events"]) {
        if (event["kind"] != "didNotSleep") continue;
        refused = true;
        EXPECT_EQ(event["trigger"], "lid");
        EXPECT_EQ(event["holder"]["pid"], 48213);
        EXPECT_EQ(event["holder"]["why"], "Backing up /home to the NAS");
    }
    EXPECT_TRUE(refused) << run.standardOutput;
}

}  // namespace
}  // namespace lullwick
