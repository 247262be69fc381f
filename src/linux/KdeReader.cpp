/*
 * Asks KDE's PolicyAgent over D-Bus which inhibitions it holds and appends them to the reading.
 * The object is introspected first, and the members it declares, not a version number, pick the
 * call: RequestedInhibitions, else ActiveInhibitions, else the ListInhibitions method. Each
 * answer's signature is compared before its rows are read, and a mismatch or read error is
 * reported through the shared SourceRead. Rows of the older method carry no policies, so those are
 * asked for separately afterwards.
 */
#include "linux/ServiceReaders.h"

#include <cstring>
#include <set>
#include <string>
#include <string_view>

// KDE's PowerDevil: its inhibitions, in the shape its PolicyAgent declares.
namespace lullwick::linuxbus {

namespace {

using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;

// The service name and the interface are spelled alike but fill different arguments of a call. The
// interface is also what the introspection text is searched for.
constexpr const char* kKdeName = "org.kde.Solid.PowerManagement.PolicyAgent";
constexpr const char* kKdePath = "/org/kde/Solid/PowerManagement/PolicyAgent";
constexpr const char* kKdeInterface = "org.kde.Solid.PowerManagement.PolicyAgent";

// The state bits of a RequestedInhibitions row (Plasma 6.5 and later), which lists every
// inhibition asked for, not only those in effect.
// Set while the inhibition is in effect; clear when it is requested but not applied now.
constexpr std::uint32_t kInhibitionActive = 0x1;
// Clear when the user blocked the inhibition (in the battery and brightness applet), so
// it holds nothing whatever the active bit says.
constexpr std::uint32_t kInhibitionAllowed = 0x2;

// The member names one interface declares; their argument types are not kept, so callers still
// have to look at a reply's signature.
struct Declared {
    std::set<std::string> methods;
    std::set<std::string> properties;
};

// Finds an attribute's value by scanning the tag's text, with either quote and with blanks around
// the equals sign. For the tag method name="ListInhibitions" and the name "name" it gives
// ListInhibitions. The value is returned as written, with no XML entities decoded.
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
    std::size_t from = 0;
    while (true) {
        const std::size_t at = tag.find(name, from);
        if (at == std::string_view::npos) return std::nullopt;
        std::size_t i = at + name.size();
        // Moved on before the checks below, so that each continue resumes one character further
        // and the loop must end.
        from = at + 1;
        // Without this, looking for "name" would also match the end of a longer attribute such as
        // "filename".
        const bool startsWord = at == 0 || tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n';
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n')) ++i;
        if (!startsWord || i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n')) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
        const char quote = tag[i];
        const std::size_t end = tag.find(quote, i + 1);
        if (end == std::string_view::npos) return std::nullopt;
        return std::string(tag.substr(i + 1, end - i - 1));
    }
}

// Walks the tags in order and collects names only between the wanted interface's opening and
// closing tags, because other interfaces on the same object may declare members too. A tag that is
// never closed ends the scan, and what was found until then is returned.
Declared declaredMembers(std::string_view xml, std::string_view interface) {
    Declared declared;
    bool inside = false;
    std::size_t pos = 0;
    while ((pos = xml.find('<', pos)) != std::string_view::npos) {
        const std::size_t end = xml.find('>', pos);
        if (end == std::string_view::npos) break;
        const std::string_view tag = xml.substr(pos + 1, end - pos - 1);
        pos = end + 1;
        // The character after the name must end it, so "method" does not match a longer element
        // name that begins the same way. The slash admits a self-closing tag without attributes.
        auto isElement = [&](std::string_view element) {
            return tag.substr(0, element.size()) == element &&
                   (tag.size() == element.size() || tag[element.size()] == ' ' || tag[element.size()] == '\t' ||
                    tag[element.size()] == '\n' || tag[element.size()] == '/');
        };
        if (isElement("interface")) {
            // An interface tag without a name compares unequal and so turns collecting off.
            inside = attribute(tag, "name") == std::string(interface);
        } else if (isElement("/interface")) {
            inside = false;
        } else if (inside && isElement("method")) {
            if (auto name = attribute(tag, "name")) declared.methods.insert(*name);
        } else if (inside && isElement("property")) {
            if (auto name = attribute(tag, "name")) declared.properties.insert(*name);
        }
    }
    return declared;
}

// Which of the policies Plasma 5.27's inhibitions hold together (block suspend 1, screen
// 4), from HasInhibition(policy); absent where it doesn't answer both.
std::optional<std::uint32_t> heldPolicies(SourceRead& source) {
    std::uint32_t held = 0;
    for (const std::uint32_t policy : {1u, 4u}) {
        // Looked at again for each policy, since both calls draw on the one deadline of the whole
        // source.
        const auto now = std::chrono::steady_clock::now();
        if (now >= source.deadline) return std::nullopt;
        sd_bus_message* raw = nullptr;
        if (sd_bus_message_new_method_call(source.bus, &raw, kKdeName, kKdePath, kKdeInterface, "HasInhibition") < 0) {
            return std::nullopt;
        }
        MessageHandle request(raw);
        if (sd_bus_message_append_basic(request.get(), 'u', &policy) < 0) return std::nullopt;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* answer = nullptr;
        // A call may wait no longer than its own limit or the time left before the deadline,
        // whichever is shorter.
        const int r = sd_bus_call(source.bus, request.get(), std::min(source.timeoutUsec, toUsec(source.deadline - now)),
                                  &error, &answer);
        sd_bus_error_free(&error);
        MessageHandle reply(answer);
        // An int, not a bool: sd-bus stores a D-Bus boolean through an int pointer.
        int value = 0;
        if (r < 0 || signatureOf(reply.get()) != "b" || sd_bus_message_read_basic(reply.get(), 'b', &value) < 0) {
            return std::nullopt;
        }
        // Yes for 1 and no for 4 gives 1; yes for both gives 5. A result of 0 means both were
        // answered no, which differs from no value at all.
        if (value) held |= policy;
    }
    return held;
}

}  // namespace

void readKde(SourceRead& source, linuxdesktop::LinuxReading& reading) {
    if (!source.hasOwner(kKdeName)) return;
    std::string xml;
    {
        // The inner block releases the Introspect reply once its text has been moved into xml.
        MessageHandle reply = source.expect(kKdeName, kKdePath, "org.freedesktop.DBus.Introspectable", "Introspect", "s");
        if (!reply) return;
        auto text = readString(reply.get());
        if (!text) return source.failRead("Introspect", -EBADMSG);
        xml = std::move(*text);
    }
    const Declared declared = declaredMembers(xml, kKdeInterface);

    // Plasma 6.5 and later: the requested inhibitions, each with its active bit, so the
    // ones the user suppressed show too. ActiveInhibitions alone serves if that is all.
    const char* property = declared.properties.count("RequestedInhibitions") ? "RequestedInhibitions"
                           : declared.properties.count("ActiveInhibitions")  ? "ActiveInhibitions"
                                                                             : nullptr;
    if (property) {
        reading.kdeShape = linuxdesktop::KdeShape::plasma6;
        const std::string member = std::string("Get ") + property;
        Reply reply = source.ask(kKdeName, kKdePath, kProperties, "Get", {kKdeInterface, property});
        if (!reply) return source.failCall(member, reply);
        char type = 0;
        const char* contents = nullptr;
        // The outer signature says only that a variant came. Peeking shows what it holds without
        // consuming it, so the row format is known to fit before the loop reads it.
        const std::string got = signatureOf(reply.message.get());
        if (got != "v" || sd_bus_message_peek_type(reply.message.get(), &type, &contents) <= 0 || contents == nullptr ||
            std::strcmp(contents, "a(ssssu)") != 0) {
            return source.failSignature(member, got == "v" && contents ? "v " + std::string(contents) : got, "v a(ssssu)");
        }
        int r = sd_bus_message_enter_container(reply.message.get(), 'v', "a(ssssu)");
        if (r >= 0) r = sd_bus_message_enter_container(reply.message.get(), 'a', "(ssssu)");
        // sd-bus lends these strings from the reply, so they are valid only while the reply lives.
        const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
        std::uint32_t state = 0;
        // The read gives a positive number for each row, 0 at the end of the array and a negative
        // errno on failure, so r tells afterwards how the loop ended.
        while (r >= 0 && (r = sd_bus_message_read(reply.message.get(), "(ssssu)", &what, &who, &why, &mode, &state)) > 0) {
            linuxdesktop::KdeInhibition inhibition;
            inhibition.app = who;
            inhibition.reason = why;
            inhibition.what = what;
            inhibition.mode = mode;
            // State 3 is active and allowed, 2 allowed but not active, 1 active but not allowed. A
            // row from ActiveInhibitions counts as active whatever its bit says.
            inhibition.active = (state & kInhibitionActive) != 0 || std::strcmp(property, "ActiveInhibitions") == 0;
            inhibition.allowed = (state & kInhibitionAllowed) != 0;
            // PowerDevil's policies in the words of its older interface.
            std::uint32_t policies = 0;
            std::string_view list = inhibition.what;
            // Takes the colon-separated list apart: "sleep:idle" gives 1, then 1 | 4 = 5. Words
            // other than these two add nothing. The views point into inhibition.what, so this has
            // to finish before the row is moved away.
            while (!list.empty()) {
                const std::size_t colon = list.find(':');
                const std::string_view item = list.substr(0, colon);
                if (item == "sleep") policies |= 1;
                if (item == "idle") policies |= 4;
                list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
            }
            inhibition.flags = policies;
            reading.kdeInhibitions.push_back(std::move(inhibition));
        }
        // Rows read before the failure stay in the reading.
        if (r < 0) return source.failRead(member, r);
        source.status.detail = std::string("Plasma 6 ") + property;
        return;
    }
    if (declared.methods.count("ListInhibitions")) {
        // Plasma 5.27 answers (app, reason) pairs; the deprecated method of Plasma 6
        // answers them as string lists.
        reading.kdeShape = linuxdesktop::KdeShape::plasma5;
        Reply reply = source.ask(kKdeName, kKdePath, kKdeInterface, "ListInhibitions");
        if (!reply) return source.failCall("ListInhibitions", reply);
        const std::string got = signatureOf(reply.message.get());
        int r = 0;
        if (got == "a(ss)") {
            r = sd_bus_message_enter_container(reply.message.get(), 'a', "(ss)");
            const char *app = nullptr, *reason = nullptr;
            while (r >= 0 && (r = sd_bus_message_read(reply.message.get(), "(ss)", &app, &reason)) > 0) {
                linuxdesktop::KdeInhibition inhibition;
                inhibition.app = app;
                inhibition.reason = reason;
                reading.kdeInhibitions.push_back(std::move(inhibition));
            }
        } else if (got == "aas") {
            r = sd_bus_message_enter_container(reply.message.get(), 'a', "as");
            // Each row is itself an array of strings. Entering gives 0 once the outer array is
            // used up, which ends the loop without an error.
            while (r >= 0 && (r = sd_bus_message_enter_container(reply.message.get(), 'a', "s")) > 0) {
                std::vector<std::string> fields;
                const char* field = nullptr;
                while ((r = sd_bus_message_read_basic(reply.message.get(), 's', &field)) > 0) fields.emplace_back(field);
                if (r < 0) break;
                // The inner array must be left before the next row can be entered.
                r = sd_bus_message_exit_container(reply.message.get());
                if (r < 0) break;
                linuxdesktop::KdeInhibition inhibition;
                // A list with fewer than two strings leaves the missing fields at their defaults,
                // and strings after the second are ignored.
                if (!fields.empty()) inhibition.app = fields[0];
                if (fields.size() > 1) inhibition.reason = fields[1];
                reading.kdeInhibitions.push_back(std::move(inhibition));
            }
        } else {
            return source.failSignature("ListInhibitions", got, "a(ss)");
        }
        if (r < 0) return source.failRead("ListInhibitions", r);
        source.status.detail = "Plasma 5 ListInhibitions";
        // Held for all the rows together, not per row. If it stays absent, the inhibitions just
        // read still stand.
        reading.kdeHeldPolicies = heldPolicies(source);
        return;
    }
    source.fail("Introspect: the PolicyAgent object offers neither ListInhibitions nor RequestedInhibitions");
}

}  // namespace lullwick::linuxbus
