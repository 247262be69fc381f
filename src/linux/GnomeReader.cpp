#include "linux/ServiceReaders.h"

#include <cstring>
#include <string>
#include <string_view>

// GNOME's session manager: its inhibitors, each asked for its app, reason and flags.
namespace lullwick::linuxbus {

namespace {

using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;

constexpr const char* kGnomeName = "org.gnome.SessionManager";
constexpr const char* kGnomePath = "/org/gnome/SessionManager";
constexpr const char* kGnomeInhibitor = "org.gnome.SessionManager.Inhibitor";

}  // namespace

void readGnome(SourceRead& source, linuxdesktop::LinuxReading& reading) {
    if (!source.hasOwner(kGnomeName)) return;
    std::vector<std::string> paths;
    {
        MessageHandle reply = source.expect(kGnomeName, kGnomePath, kGnomeName, "GetInhibitors", "ao");
        if (!reply) return;
        int r = sd_bus_message_enter_container(reply.get(), 'a', "o");
        const char* path = nullptr;
        while (r >= 0 && (r = sd_bus_message_read_basic(reply.get(), 'o', &path)) > 0) paths.emplace_back(path);
        if (r < 0) return source.failRead("GetInhibitors", r);
    }
    for (const std::string& path : paths) {
        linuxdesktop::GnomeInhibitor inhibitor;
        inhibitor.objectPath = path;
        bool gone = false;
        for (auto [member, signature] : {std::pair{"GetAppId", "s"}, std::pair{"GetReason", "s"}, std::pair{"GetFlags", "u"}}) {
            Reply reply = source.ask(kGnomeName, path.c_str(), kGnomeInhibitor, member);
            if (!reply) {
                // Released between the listing and this question: it is simply not there.
                if (reply.unknownMember()) {
                    gone = true;
                    break;
                }
                return source.failCall(member, reply);
            }
            const std::string got = signatureOf(reply.message.get());
            if (got != signature) return source.failSignature(member, got, signature);
            int r = 0;
            if (signature[0] == 'u') {
                r = sd_bus_message_read_basic(reply.message.get(), 'u', &inhibitor.flags);
            } else {
                auto text = readString(reply.message.get());
                if (!text) r = -EBADMSG;
                else (std::strcmp(member, "GetAppId") == 0 ? inhibitor.appId : inhibitor.reason) = std::move(*text);
            }
            if (r < 0) return source.failRead(member, r);
        }
        if (!gone) reading.gnomeInhibitors.push_back(std::move(inhibitor));
    }
}

// The member names one interface of an introspection document declares.

}  // namespace lullwick::linuxbus
