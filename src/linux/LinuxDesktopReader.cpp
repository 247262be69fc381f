#include "linux/LinuxDesktopReader.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <system_error>

#include "linux/ProcessAttribution.h"

namespace lullwick::linuxbus {

namespace {

using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;
using Clock = std::chrono::steady_clock;

constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";

constexpr const char* kGnomeName = "org.gnome.SessionManager";
constexpr const char* kGnomePath = "/org/gnome/SessionManager";
constexpr const char* kGnomeInhibitor = "org.gnome.SessionManager.Inhibitor";

constexpr const char* kKdeName = "org.kde.Solid.PowerManagement.PolicyAgent";
constexpr const char* kKdePath = "/org/kde/Solid/PowerManagement/PolicyAgent";
constexpr const char* kKdeInterface = "org.kde.Solid.PowerManagement.PolicyAgent";

// The Manager properties of a reading, in the order they are listed.
constexpr const char* kLogindProperties[] = {
    "BlockInhibited",   "DelayInhibited",
    "InhibitDelayMaxUSec", "IdleAction",
    "IdleActionUSec",   "IdleHint",
    "HandleLidSwitch",  "HandleLidSwitchExternalPower",
    "HandleLidSwitchDocked", "HandlePowerKey",
    "HandleSuspendKey", "LidClosed",
    "OnExternalPower",  "ScheduledShutdown",
    "NCurrentSessions",
};

// Closed without a flush: every call here has had its answer, and flushing a bus that
// never finished connecting would wait for the connection first, for up to 90 s.
struct BusDeleter {
    void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
};
using BusHandle = std::unique_ptr<sd_bus, BusDeleter>;

struct MessageDeleter {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using MessageHandle = std::unique_ptr<sd_bus_message, MessageDeleter>;

struct ScopedError {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    ScopedError() = default;
    ScopedError(const ScopedError&) = delete;
    ScopedError& operator=(const ScopedError&) = delete;
    ~ScopedError() { sd_bus_error_free(&error); }
};

std::string errnoText(int r) { return std::error_code(r < 0 ? -r : r, std::system_category()).message(); }

std::uint64_t toUsec(std::chrono::nanoseconds d) {
    const auto usec = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    return usec > 0 ? static_cast<std::uint64_t>(usec) : 1;
}

struct Connection {
    BusHandle bus;
    std::string error;
};

// sd_bus_open_* only begins the connection; authentication and Hello happen while the
// bus is processed. Drive that here against our own deadline, as a peer that accepts
// the connection and then says nothing would otherwise hold the first call far longer.
Connection connectBus(bool system, std::chrono::milliseconds timeout) {
    sd_bus* raw = nullptr;
    int r = system ? sd_bus_open_system(&raw) : sd_bus_open_user(&raw);
    if (r < 0) return {nullptr, errnoText(r)};
    BusHandle bus(raw);
    const auto deadline = Clock::now() + timeout;
    while ((r = sd_bus_is_ready(bus.get())) == 0) {
        if (sd_bus_is_open(bus.get()) <= 0) return {nullptr, errnoText(ENOTCONN)};
        r = sd_bus_process(bus.get(), nullptr);
        if (r < 0) return {nullptr, errnoText(r)};
        if (r > 0) continue;
        const auto now = Clock::now();
        if (now >= deadline) return {nullptr, errnoText(ETIMEDOUT)};
        r = sd_bus_wait(bus.get(), toUsec(deadline - now));
        if (r < 0) return {nullptr, errnoText(r)};
    }
    if (r < 0) return {nullptr, errnoText(r)};
    return {std::move(bus), {}};
}

struct Reply {
    MessageHandle message;
    std::string errorName;
    std::string errorText;
    int errnoValue = 0;

    explicit operator bool() const { return message != nullptr; }
    bool timedOutOrLost() const {
        return errnoValue == ETIMEDOUT || errnoValue == ECONNRESET || errnoValue == ENOTCONN ||
               errnoValue == EPIPE || errnoValue == ESHUTDOWN;
    }
    bool nameEndsWith(std::string_view suffix) const {
        return errorName.size() >= suffix.size() && errorName.compare(errorName.size() - suffix.size(), suffix.size(), suffix) == 0;
    }
    // The object or member is not there (an inhibitor gone between the listing and the
    // question, or a method this version does not have).
    bool unknownMember() const {
        return errorName == "org.freedesktop.DBus.Error.UnknownObject" ||
               errorName == "org.freedesktop.DBus.Error.UnknownMethod" ||
               errorName == "org.freedesktop.DBus.Error.UnknownInterface";
    }
    bool unknownProperty() const {
        return nameEndsWith(".UnknownProperty") || errorName == "org.freedesktop.DBus.Error.InvalidArgs";
    }
};

Reply call(sd_bus* bus, std::uint64_t timeoutUsec, const char* destination, const char* path, const char* interface,
           const char* member, std::initializer_list<const char*> stringArgs = {}) {
    Reply reply;
    sd_bus_message* raw = nullptr;
    int r = sd_bus_message_new_method_call(bus, &raw, destination, path, interface, member);
    if (r < 0) {
        reply.errnoValue = -r;
        reply.errorText = errnoText(r);
        return reply;
    }
    MessageHandle request(raw);
    for (const char* arg : stringArgs) {
        r = sd_bus_message_append_basic(request.get(), 's', arg);
        if (r < 0) {
            reply.errnoValue = -r;
            reply.errorText = errnoText(r);
            return reply;
        }
    }
    ScopedError error;
    sd_bus_message* answer = nullptr;
    r = sd_bus_call(bus, request.get(), timeoutUsec, &error.error, &answer);
    if (r < 0) {
        reply.errnoValue = -r;
        if (error.error.name) reply.errorName = error.error.name;
        reply.errorText = (error.error.message && *error.error.message) ? error.error.message : errnoText(r);
        return reply;
    }
    reply.message.reset(answer);
    return reply;
}

std::string signatureOf(sd_bus_message* message) {
    const char* signature = sd_bus_message_get_signature(message, 1);
    return signature ? signature : "";
}

// One source being read: its status, and the calls' shared timeout.
struct SourceRead {
    SourceStatus status;
    sd_bus* bus = nullptr;
    std::uint64_t timeoutUsec = 0;

    void fail(std::string detail) {
        status.state = SourceStatus::State::failed;
        status.detail = std::move(detail);
    }
    void failCall(std::string_view member, const Reply& reply) { fail(std::string(member) + ": " + reply.errorText); }
    // A reply of an unexpected shape: say what came and what was asked for.
    void failSignature(std::string_view member, const std::string& got, std::string_view wanted) {
        fail(std::string(member) + ": answered with signature \"" + got + "\" instead of \"" + std::string(wanted) + "\"");
    }
    void failRead(std::string_view member, int r) { fail(std::string(member) + ": unreadable answer: " + errnoText(r)); }
    bool failed() const { return status.state == SourceStatus::State::failed; }

    // Whether the bus name has an owner; without one the source is absent, and on a
    // failed question it is failed.
    bool hasOwner(const char* name) {
        Reply reply = call(bus, timeoutUsec, kBusName, kBusPath, kBusName, "NameHasOwner", {name});
        if (!reply) {
            failCall("NameHasOwner", reply);
            return false;
        }
        int owned = 0;
        const int r = sd_bus_message_read_basic(reply.message.get(), 'b', &owned);
        if (r < 0) {
            failRead("NameHasOwner", r);
            return false;
        }
        if (!owned) status.state = SourceStatus::State::absent;
        return owned != 0;
    }

    // A call whose answer must have `signature`; null (and the source failed) otherwise.
    MessageHandle expect(const char* destination, const char* path, const char* interface, const char* member,
                         std::string_view signature, std::initializer_list<const char*> args = {}) {
        Reply reply = call(bus, timeoutUsec, destination, path, interface, member, args);
        if (!reply) {
            failCall(member, reply);
            return nullptr;
        }
        const std::string got = signatureOf(reply.message.get());
        if (got != signature) {
            failSignature(member, got, signature);
            return nullptr;
        }
        return std::move(reply.message);
    }
};

std::optional<std::string> readString(sd_bus_message* message) {
    const char* text = nullptr;
    if (sd_bus_message_read_basic(message, 's', &text) < 0 || text == nullptr) return std::nullopt;
    return std::string(text);
}

template <typename T>
std::string decimal(T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<std::string> basicText(sd_bus_message* message, char type) {
    switch (type) {
    case 's':
    case 'o':
    case 'g': {
        const char* text = nullptr;
        if (sd_bus_message_read_basic(message, type, &text) < 0 || text == nullptr) return std::nullopt;
        return std::string(text);
    }
    case 'b': {
        int value = 0;
        if (sd_bus_message_read_basic(message, 'b', &value) < 0) return std::nullopt;
        return std::string(value ? "yes" : "no");
    }
#define LULLWICK_NUMBER(code, ctype)                                                      \
    case code: {                                                                          \
        ctype value{};                                                                    \
        if (sd_bus_message_read_basic(message, code, &value) < 0) return std::nullopt;    \
        return decimal(value);                                                            \
    }
        LULLWICK_NUMBER('y', std::uint8_t)
        LULLWICK_NUMBER('n', std::int16_t)
        LULLWICK_NUMBER('q', std::uint16_t)
        LULLWICK_NUMBER('i', std::int32_t)
        LULLWICK_NUMBER('u', std::uint32_t)
        LULLWICK_NUMBER('x', std::int64_t)
        LULLWICK_NUMBER('t', std::uint64_t)
        LULLWICK_NUMBER('d', double)
#undef LULLWICK_NUMBER
    default:
        return std::nullopt;
    }
}

bool isBasic(char type) { return std::strchr("sogbynqiuxtd", type) != nullptr && type != '\0'; }

// The value of a Properties.Get answer as text; absent for a type a reading cannot show.
std::optional<std::string> variantText(sd_bus_message* message) {
    char type = 0;
    const char* contents = nullptr;
    if (sd_bus_message_peek_type(message, &type, &contents) <= 0 || type != 'v' || contents == nullptr) return std::nullopt;
    const std::string signature = contents;
    if (sd_bus_message_enter_container(message, 'v', contents) < 0) return std::nullopt;
    if (signature.size() == 1 && isBasic(signature[0])) return basicText(message, signature[0]);
    if (signature.size() < 3 || signature.front() != '(' || signature.back() != ')') return std::nullopt;
    const std::string fields = signature.substr(1, signature.size() - 2);
    for (char field : fields) {
        if (!isBasic(field)) return std::nullopt;
    }
    if (sd_bus_message_enter_container(message, 'r', fields.c_str()) < 0) return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        auto part = basicText(message, fields[i]);
        if (!part) return std::nullopt;
        if (i > 0) text += ' ';
        text += *part;
    }
    return text;
}

void readLogind(SourceRead& source, linuxdesktop::LinuxReading& reading) {
    if (!source.hasOwner(kLogindName)) return;

    {
        MessageHandle reply = source.expect(kLogindName, kLogindPath, kLogindManager, "ListInhibitors", "a(ssssuu)");
        if (!reply) return;
        int r = sd_bus_message_enter_container(reply.get(), 'a', "(ssssuu)");
        const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
        std::uint32_t uid = 0, pid = 0;
        while (r >= 0 && (r = sd_bus_message_read(reply.get(), "(ssssuu)", &what, &who, &why, &mode, &uid, &pid)) > 0) {
            reading.logindInhibitors.push_back({what, who, why, mode, uid, pid});
        }
        if (r < 0) return source.failRead("ListInhibitors", r);
    }
    {
        MessageHandle reply = source.expect(kLogindName, kLogindPath, kLogindManager, "ListSessions", "a(susso)");
        if (!reply) return;
        int r = sd_bus_message_enter_container(reply.get(), 'a', "(susso)");
        const char *id = nullptr, *user = nullptr, *seat = nullptr, *path = nullptr;
        std::uint32_t uid = 0;
        while (r >= 0 && (r = sd_bus_message_read(reply.get(), "(susso)", &id, &uid, &user, &seat, &path)) > 0) {
            reading.sessions.push_back({id, uid, user, seat, path});
        }
        if (r < 0) return source.failRead("ListSessions", r);
    }
    // Each property alone: an older logind, or another implementation, lacks some, and
    // a missing one is simply left out. Only a timeout or a lost bus ends the source.
    for (const char* name : kLogindProperties) {
        Reply reply = call(source.bus, source.timeoutUsec, kLogindName, kLogindPath, kProperties, "Get", {kLogindManager, name});
        if (!reply) {
            if (reply.timedOutOrLost()) return source.failCall(std::string("Get ") + name, reply);
            continue;
        }
        if (auto value = variantText(reply.message.get())) reading.logindProperties.push_back({name, std::move(*value)});
    }
    for (auto [member, answer] : {std::pair{"CanReboot", &reading.canReboot}, std::pair{"CanSuspend", &reading.canSuspend}}) {
        Reply reply = call(source.bus, source.timeoutUsec, kLogindName, kLogindPath, kLogindManager, member);
        if (!reply) {
            if (reply.timedOutOrLost()) return source.failCall(member, reply);
            continue;
        }
        if (signatureOf(reply.message.get()) == "s") *answer = readString(reply.message.get());
    }
}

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
            Reply reply = call(source.bus, source.timeoutUsec, kGnomeName, path.c_str(), kGnomeInhibitor, member);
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
struct Declared {
    std::set<std::string> methods;
    std::set<std::string> properties;
};

std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
    std::size_t from = 0;
    while (true) {
        const std::size_t at = tag.find(name, from);
        if (at == std::string_view::npos) return std::nullopt;
        std::size_t i = at + name.size();
        from = at + 1;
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

Declared declaredMembers(std::string_view xml, std::string_view interface) {
    Declared declared;
    bool inside = false;
    std::size_t pos = 0;
    while ((pos = xml.find('<', pos)) != std::string_view::npos) {
        const std::size_t end = xml.find('>', pos);
        if (end == std::string_view::npos) break;
        const std::string_view tag = xml.substr(pos + 1, end - pos - 1);
        pos = end + 1;
        auto isElement = [&](std::string_view element) {
            return tag.substr(0, element.size()) == element &&
                   (tag.size() == element.size() || tag[element.size()] == ' ' || tag[element.size()] == '\t' ||
                    tag[element.size()] == '\n' || tag[element.size()] == '/');
        };
        if (isElement("interface")) {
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

void readKde(SourceRead& source, linuxdesktop::LinuxReading& reading) {
    if (!source.hasOwner(kKdeName)) return;
    std::string xml;
    {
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
        Reply reply = call(source.bus, source.timeoutUsec, kKdeName, kKdePath, kProperties, "Get", {kKdeInterface, property});
        if (!reply) return source.failCall(member, reply);
        char type = 0;
        const char* contents = nullptr;
        const std::string got = signatureOf(reply.message.get());
        if (got != "v" || sd_bus_message_peek_type(reply.message.get(), &type, &contents) <= 0 || contents == nullptr ||
            std::strcmp(contents, "a(ssssu)") != 0) {
            return source.failSignature(member, got == "v" && contents ? "v " + std::string(contents) : got, "v a(ssssu)");
        }
        int r = sd_bus_message_enter_container(reply.message.get(), 'v', "a(ssssu)");
        if (r >= 0) r = sd_bus_message_enter_container(reply.message.get(), 'a', "(ssssu)");
        const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
        std::uint32_t state = 0;
        while (r >= 0 && (r = sd_bus_message_read(reply.message.get(), "(ssssu)", &what, &who, &why, &mode, &state)) > 0) {
            linuxdesktop::KdeInhibition inhibition;
            inhibition.app = who;
            inhibition.reason = why;
            inhibition.what = what;
            inhibition.mode = mode;
            inhibition.active = (state & 0x1) != 0 || std::strcmp(property, "ActiveInhibitions") == 0;
            inhibition.allowed = (state & 0x2) != 0;
            // PowerDevil's policies in the words of its older interface.
            std::uint32_t policies = 0;
            std::string_view list = inhibition.what;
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
        if (r < 0) return source.failRead(member, r);
        source.status.detail = std::string("Plasma 6 ") + property;
        return;
    }
    if (declared.methods.count("ListInhibitions")) {
        // Plasma 5.27 answers (app, reason) pairs; the deprecated method of Plasma 6
        // answers them as string lists.
        reading.kdeShape = linuxdesktop::KdeShape::plasma5;
        Reply reply = call(source.bus, source.timeoutUsec, kKdeName, kKdePath, kKdeInterface, "ListInhibitions");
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
            while (r >= 0 && (r = sd_bus_message_enter_container(reply.message.get(), 'a', "s")) > 0) {
                std::vector<std::string> fields;
                const char* field = nullptr;
                while ((r = sd_bus_message_read_basic(reply.message.get(), 's', &field)) > 0) fields.emplace_back(field);
                if (r < 0) break;
                r = sd_bus_message_exit_container(reply.message.get());
                if (r < 0) break;
                linuxdesktop::KdeInhibition inhibition;
                if (!fields.empty()) inhibition.app = fields[0];
                if (fields.size() > 1) inhibition.reason = fields[1];
                reading.kdeInhibitions.push_back(std::move(inhibition));
            }
        } else {
            return source.failSignature("ListInhibitions", got, "a(ss)");
        }
        if (r < 0) return source.failRead("ListInhibitions", r);
        source.status.detail = "Plasma 5 ListInhibitions";
        return;
    }
    source.fail("Introspect: the PolicyAgent object offers neither ListInhibitions nor RequestedInhibitions");
}

}  // namespace

LinuxDesktopReader::LinuxDesktopReader(ReaderOptions options) : m_options(std::move(options)) {}

linuxdesktop::LinuxReading LinuxDesktopReader::read() const {
    using linuxdesktop::LinuxReading;
    LinuxReading reading;
    reading.capturedAt = std::chrono::system_clock::now();
    reading.ownUid = static_cast<std::uint32_t>(::getuid());
    const std::uint64_t timeoutUsec = toUsec(m_options.callTimeout);

    auto makeSource = [&](SourceId id, sd_bus* bus) {
        SourceRead source;
        source.status.id = id;
        source.status.state = SourceStatus::State::read;
        source.bus = bus;
        source.timeoutUsec = timeoutUsec;
        return source;
    };
    // A source that did not answer properly contributes nothing but its status.
    auto finish = [&](SourceRead& source, auto&& clear) {
        if (source.failed()) clear();
        reading.sources.push_back(source.status);
    };

    try {
        {
            Connection system = connectBus(true, m_options.callTimeout);
            SourceRead logind = makeSource(SourceId::logind, system.bus.get());
            if (!system.bus) {
                reading.systemBusError = system.error;
                logind.fail(system.error);
            } else {
                readLogind(logind, reading);
            }
            finish(logind, [&] {
                reading.logindInhibitors.clear();
                reading.sessions.clear();
                reading.logindProperties.clear();
                reading.canReboot.reset();
                reading.canSuspend.reset();
            });
        }
        {
            Connection session = connectBus(false, m_options.callTimeout);
            SourceRead gnome = makeSource(SourceId::gnomeSession, session.bus.get());
            SourceRead kde = makeSource(SourceId::kdePowerDevil, session.bus.get());
            if (!session.bus) {
                reading.sessionBusError = session.error;
                gnome.status.state = SourceStatus::State::absent;
                kde.status.state = SourceStatus::State::absent;
            } else {
                readGnome(gnome, reading);
                readKde(kde, reading);
            }
            finish(gnome, [&] { reading.gnomeInhibitors.clear(); });
            finish(kde, [&] { reading.kdeInhibitions.clear(); });
        }
    } catch (const std::exception& error) {
        // Only memory exhaustion can land here; keep the promise of never throwing.
        reading.sources.clear();
        for (SourceId id : {SourceId::logind, SourceId::gnomeSession, SourceId::kdePowerDevil}) {
            reading.sources.push_back({id, SourceStatus::State::failed, error.what()});
        }
        return reading;
    }

    try {
        DesktopNames names(m_options.applicationDirs.empty() ? defaultApplicationDirs() : m_options.applicationDirs,
                           m_options.nameKeys.empty() ? nameKeysFromEnvironment() : m_options.nameKeys);
        std::set<std::uint32_t> uids{reading.ownUid};
        for (const auto& row : reading.logindInhibitors) {
            uids.insert(row.uid);
            if (row.pid != 0 && !reading.processes.count(row.pid)) {
                reading.processes.emplace(row.pid, readProcessFacts(m_options.procRoot, row.pid, names));
            }
        }
        for (const auto& session : reading.sessions) uids.insert(session.uid);
        for (const auto& [pid, facts] : reading.processes) {
            if (facts.uid) uids.insert(*facts.uid);
        }
        for (std::uint32_t uid : uids) {
            if (auto name = userName(uid)) reading.userNames.emplace(uid, std::move(*name));
        }
        auto resolveApp = [&](const std::string& appId) {
            if (appId.empty() || reading.appDisplayNames.count(appId)) return;
            if (auto name = names.displayNameForAppId(appId)) reading.appDisplayNames.emplace(appId, std::move(*name));
        };
        for (const auto& inhibitor : reading.gnomeInhibitors) resolveApp(inhibitor.appId);
        for (const auto& inhibition : reading.kdeInhibitions) resolveApp(inhibition.app);
    } catch (const std::exception&) {
        // Names are a help, not the reading: without them the rows still stand.
    }
    return reading;
}

}  // namespace lullwick::linuxbus
