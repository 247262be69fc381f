#pragma once

// A small wrapper over sd-bus for the Linux readers: owned handles, a connection made
// against a deadline, one method call with its error, the reading of basic values and
// variants as text, and the state of one source being read. Only the readers include it.

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "linux/LinuxReading.h"
#include "linux/LinuxWords.h"

namespace lullwick::linuxbus {

using linuxdesktop::SourceStatus;

constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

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

// The system's words for an errno value.
std::string errnoText(int r);
// At least one microsecond: sd-bus reads 0 as "no timeout".
std::uint64_t toUsec(std::chrono::nanoseconds d);

struct Connection {
    BusHandle bus;
    int errnoValue = 0;  // why it could not be made
};
// The system or the session bus, connected and greeted within `timeout`.
Connection connectBus(bool system, std::chrono::milliseconds timeout);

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

// One method call with string arguments, waiting at most `timeoutUsec`.
Reply call(sd_bus* bus, std::uint64_t timeoutUsec, const char* destination, const char* path, const char* interface,
           const char* member, std::initializer_list<const char*> stringArgs = {});
std::string signatureOf(sd_bus_message* message);

// One source being read: its status, each call's timeout, and the deadline of the whole
// reading, which its sources share.
struct SourceRead {
    SourceStatus status;
    sd_bus* bus = nullptr;
    std::uint64_t timeoutUsec = 0;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    std::chrono::milliseconds timeLimit{0};  // the reading's, for the words when it runs out

    // A call that waits no longer than its own timeout nor past the reading's deadline;
    // once that has passed, no call is made and the answer says so.
    Reply ask(const char* destination, const char* path, const char* interface, const char* member,
              std::initializer_list<const char*> args = {}) {
        const auto now = std::chrono::steady_clock::now();
        Reply reply;
        if (now < deadline) {
            reply = call(bus, std::min(timeoutUsec, toUsec(deadline - now)), destination, path, interface, member,
                         args);
            if (reply || std::chrono::steady_clock::now() < deadline) return reply;
        }
        reply.errnoValue = ETIMEDOUT;
        reply.errorText = outOfTime();
        return reply;
    }
    // What is said of a source the reading's time limit ended.
    std::string outOfTime() const { return linuxwords::readingTimeLimitText(timeLimit); }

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
        Reply reply = ask(kBusName, kBusPath, kBusName, "NameHasOwner", {name});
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
        Reply reply = ask(destination, path, interface, member, args);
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

std::optional<std::string> readString(sd_bus_message* message);
// A basic value as text: strings as they are, booleans "yes"/"no", numbers in decimal.
std::optional<std::string> basicText(sd_bus_message* message, char type);
bool isBasic(char type);
// The value of a Properties.Get answer as text; absent for a type a reading cannot show.
std::optional<std::string> variantText(sd_bus_message* message);

}  // namespace lullwick::linuxbus
