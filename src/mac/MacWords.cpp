#include "mac/MacWords.h"

#include "mac/MacDetailsLines.h"
#include "mac/ProcessCatalog.h"

namespace lullwick {

const Words& macWords() {
    static const Words words{
        .originKey = "macOSListing",
        .liveSourceName = "macOS listing",
        .headlineClear = "Nothing is preventing your Mac from sleeping.",
        .summaryReportHeadline = false,
        .reportOthersHeading = {},
        .reportSourcesHeading = {},
        .catalogue = &ProcessCatalog::find,

        .reading = "Reading pmset…",
        .clickRefresh = "Click Refresh to read pmset.",
        .summaryIntro =
            "Power-management assertions are signals to macOS—from apps and from the system itself—that "
            "say, in effect, “don’t sleep yet, I’m doing something.” Each assertion names which kind of "
            "sleep it prevents. This screen lists every assertion currently held on your Mac.",
        .kindExplanations =
            {
                "Your Mac normally enters sleep on its own after the idle timer expires. When something blocks "
                "idle sleep, the Mac stays awake even though you’re not actively using it. Manual sleep—Apple "
                "menu → Sleep, or closing the lid—still works.",
                "Held against any system sleep, including manual sleep commands. This is rare and almost always "
                "intentional, like during a backup or a system update. On battery, most “all sleep” blockers are "
                "released.",
                "When something blocks display sleep, the screen stays on even after the display-idle timer "
                "would normally turn it off—usually because a video player or a presentation app is running.",
            },
        .othersTitle = "Other assertions held",
        .othersExplanation =
            "These assertions are held but don’t prevent any of the three sleep kinds on their own. macOS "
            "reports them as context—recent user input, mounted external drives, etc.",
        .openMonitor = "Open Activity Monitor",
        .openMonitorRowHelp =
            "Opens Activity Monitor and copies the relevant PID to the clipboard so you can paste it into the "
            "search field. (You may need to switch the View menu to All Processes.)",
        .whereToLookNextText = "These are the places in macOS to adjust sleep behavior or see what’s connected.",
        .monitorTip =
            "Tip: in Activity Monitor, choose View → All Processes if a PID isn’t visible. Short-lived CLI "
            "tools like caffeinate may have already exited—check the “Created for” attribution above to find "
            "the parent Terminal session instead.",
        .caveatTitle = {},
        .caveatText = {},
        .settingsLinks =
            {
                {"Lock Screen settings (display sleep timer)",
                 "x-apple.systempreferences:com.apple.Lock-Screen-Settings.extension"},
                {"Battery / Energy settings (system sleep timer)",
                 "x-apple.systempreferences:com.apple.Battery-Settings.extension"},
                {"Bluetooth (devices that can wake the Mac)", "x-apple.systempreferences:com.apple.BluetoothSettings"},
                {"Sharing (file sharing, screen sharing, remote management)",
                 "x-apple.systempreferences:com.apple.Sharing-Settings.extension"},
            },

        .assertionsHeading = "pmset -g assertions",
        .settingsHeading = "pmset -g",
        .detailsLine = &macdetails::renderedLine,

        .restartIntro =
            "When you choose Restart and nothing happens—or an update won't install because it can't "
            "restart—it's usually one app refusing to quit (often an unsaved document), or a macOS update "
            "still writing itself to disk. This gathers every signal macOS records about that and ranks the "
            "likely cause.",
        .analyzing = "Reading pmset, scanning loginwindow logs…",
        .restartCaveatTitle = "What this can't see",
        .restartCaveatText =
            "There's no system API that names the restart blocker with certainty, so this ranks evidence "
            "rather than giving one guaranteed answer. And if your Mac is fully frozen—spinning beachball, "
            "screen unresponsive—you won't be able to open this app at all. It's built for the common case: "
            "you hit Restart, it quietly didn't happen, and the Mac is otherwise working.",
        .decodeLatest = "Decode latest stall report",
        .decodeAgain = "Decode again",
        .decodeCardSource = "Shutdown stall report",
        .decodedPrefix = "Process that hung the shutdown: ",
        .decodedReportPrefix = "  Hung process: ",
        // The macOS evidence is read whole or counts as absent: never incomplete.
        .verdictIncomplete = {},
    };
    return words;
}

}  // namespace lullwick
