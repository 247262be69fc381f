/*
 * Turns sd-bus calls, which report failure as negative errno values, into owned handles, replies
 * carrying error text, and optional strings. A connection is driven until it is ready before it is
 * handed out, and method calls then run on it one at a time, blocking. The text functions read
 * from a reply at its current position and move that position forward, so values have to be read
 * in the order the message holds them. A value that can't be read comes back as nullopt.
 */
#include "linux/SdBus.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

namespace lullwick::linuxbus {

using Clock = std::chrono::steady_clock;

namespace {

template <typename T>
std::string decimal(T value) {
    // Room to spare: a 64-bit integer needs at most 20 characters and the shortest round-trip form
    // of a double at most 24, so the conversion can't run out of space.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

// Takes either sign, so an sd-bus result of -ETIMEDOUT and a stored ETIMEDOUT give the same words.
std::string errnoText(int r) { return std::error_code(r < 0 ? -r : r, std::system_category()).message(); }

std::uint64_t toUsec(std::chrono::nanoseconds d) {
    // The cast drops fractions: 1500 ns becomes 1, while 999 ns becomes 0 and is raised to 1, as
    // is a negative duration.
    const auto usec = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    return usec > 0 ? static_cast<std::uint64_t>(usec) : 1;
}

// sd_bus_open_* only begins the connection; authentication and Hello happen while the
// bus is processed. Drive that here against our own deadline, as a peer that accepts
// the connection and then says nothing would otherwise hold the first call far longer.
Connection connectBus(bool system, std::chrono::milliseconds timeout) {
    sd_bus* raw = nullptr;
    int r = system ? sd_bus_open_system(&raw) : sd_bus_open_user(&raw);
    if (r < 0) return {nullptr, -r};
    // Owned from here on, so every early return below closes the half-made connection.
    BusHandle bus(raw);
    const auto deadline = Clock::now() + timeout;
    while ((r = sd_bus_is_ready(bus.get())) == 0) {
        if (sd_bus_is_open(bus.get()) <= 0) return {nullptr, ENOTCONN};
        r = sd_bus_process(bus.get(), nullptr);
        if (r < 0) return {nullptr, -r};
        // Something was processed and more may be ready, so process again before sleeping in the
        // wait.
        if (r > 0) continue;
        const auto now = Clock::now();
        if (now >= deadline) return {nullptr, ETIMEDOUT};
        r = sd_bus_wait(bus.get(), toUsec(deadline - now));
        if (r < 0) return {nullptr, -r};
    }
    if (r < 0) return {nullptr, -r};
    return {std::move(bus), 0};
}

Reply call(sd_bus* bus, std::uint64_t timeoutUsec, const char* destination, const char* path, const char* interface,
           const char* member, std::initializer_list<const char*> stringArgs) {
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
        // The peer's own message is preferred; an absent or empty one falls back to the errno
        // words. Both strings are copied here, before `error` frees them on return.
        reply.errorText = (error.error.message && *error.error.message) ? error.error.message : errnoText(r);
        return reply;
    }
    reply.message.reset(answer);
    return reply;
}

std::string signatureOf(sd_bus_message* message) {
    // The 1 asks for the signature of the whole message, whatever has been read or entered so far.
    const char* signature = sd_bus_message_get_signature(message, 1);
    return signature ? signature : "";
}

std::optional<std::string> readString(sd_bus_message* message) {
    const char* text = nullptr;
    // The pointer refers to memory the message owns, so the text is copied out to outlive it.
    if (sd_bus_message_read_basic(message, 's', &text) < 0 || text == nullptr) return std::nullopt;
    return std::string(text);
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
        // sd-bus writes a boolean as a full int; a C++ bool here would be overrun.
        int value = 0;
        if (sd_bus_message_read_basic(message, 'b', &value) < 0) return std::nullopt;
        return std::string(value ? "yes" : "no");
    }
// `ctype` must have exactly the width sd-bus writes for `code`, as the value is stored through an
// untyped pointer.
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

// strchr also finds the terminating zero, so '\0' has to be ruled out separately.
bool isBasic(char type) { return std::strchr("sogbynqiuxtd", type) != nullptr && type != '\0'; }

// Handles a variant holding one basic value or a flat struct of them: "(su)" with "idle" and 5
// gives "idle 5". The containers are entered but not left, so the read position stays inside the
// variant afterwards.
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
    // sd-bus names a struct 'r' and takes its contents without the parentheses.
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

}  // namespace lullwick::linuxbus
