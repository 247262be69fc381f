#include "linux/ServiceReaders.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>
#include <string>
#include <string_view>

// GNOME's session manager: its inhibitors, each asked for its app, reason and flags,
// all of them side by side on the one connection.
namespace lullwick::linuxbus {

namespace {

using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;

constexpr const char* kGnomeName = "org.gnome.SessionManager";
constexpr const char* kGnomePath = "/org/gnome/SessionManager";
constexpr const char* kGnomeInhibitor = "org.gnome.SessionManager.Inhibitor";

// An inhibitor's questions, in the order their answers fill it. An optional one's error
// leaves its answer at none rather than failing the list.
struct Question {
    const char* member;
    char type;  // 's' or 'u'
    bool optional = false;
};
constexpr Question kQuestions[] = {
    {"GetAppId", 's'}, {"GetReason", 's'}, {"GetFlags", 'u'}, {"GetToplevelXid", 'u', true}};
constexpr std::size_t kQuestionCount = std::size(kQuestions);
// How many questions may wait for their answers at once: far below what the session
// bus lets one connection have pending.
constexpr std::size_t kInFlight = 64;

// The answers of one inhibitor list, asked together rather than one after another: a long
// list costs round trips side by side on the one connection, not in turn.
class InhibitorQuestions {
public:
    InhibitorQuestions(SourceRead& source, const std::vector<std::string>& paths)
        : m_source(source), m_paths(paths), m_inhibitors(paths.size()), m_gone(paths.size(), false) {
        for (std::size_t i = 0; i < paths.size(); ++i) m_inhibitors[i].objectPath = paths[i];
    }
    InhibitorQuestions(const InhibitorQuestions&) = delete;
    InhibitorQuestions& operator=(const InhibitorQuestions&) = delete;
    // Unanswered questions are cancelled, so no answer arrives for a reader that is gone.
    ~InhibitorQuestions() {
        for (sd_bus_slot* slot : m_slots) sd_bus_slot_unref(slot);
    }

    void askAll(linuxdesktop::LinuxReading& reading) {
        const std::size_t total = m_paths.size() * kQuestionCount;
        while (!m_source.failed() && (m_sent < total || m_waiting > 0)) {
            while (!m_source.failed() && m_waiting < kInFlight && m_sent < total) send(m_sent++);
            if (m_source.failed()) return;
            int r = sd_bus_process(m_source.bus, nullptr);
            if (r < 0) return m_source.fail(std::string("GetInhibitors: ") + errnoText(r));
            if (r > 0) continue;
            const auto now = std::chrono::steady_clock::now();
            if (now >= m_source.deadline) return m_source.fail(m_source.outOfTime());
            r = sd_bus_wait(m_source.bus, std::min(m_source.timeoutUsec, toUsec(m_source.deadline - now)));
            if (r < 0) return m_source.fail(std::string("GetInhibitors: ") + errnoText(r));
        }
        if (m_source.failed()) return;
        for (std::size_t i = 0; i < m_inhibitors.size(); ++i) {
            // One released between the listing and the questions is simply not there.
            if (!m_gone[i]) reading.gnomeInhibitors.push_back(std::move(m_inhibitors[i]));
        }
    }

private:
    struct Asked {
        InhibitorQuestions* questions;
        std::size_t number;  // inhibitor * kQuestionCount + question
    };

    void send(std::size_t number) {
        const std::size_t inhibitor = number / kQuestionCount;
        const Question& question = kQuestions[number % kQuestionCount];
        if (m_gone[inhibitor]) return;
        sd_bus_message* raw = nullptr;
        int r = sd_bus_message_new_method_call(m_source.bus, &raw, kGnomeName, m_paths[inhibitor].c_str(),
                                               kGnomeInhibitor, question.member);
        if (r < 0) return m_source.failRead(question.member, r);
        MessageHandle request(raw);
        m_asked.push_back(std::make_unique<Asked>(Asked{this, number}));
        sd_bus_slot* slot = nullptr;
        r = sd_bus_call_async(m_source.bus, &slot, request.get(), &InhibitorQuestions::answered, m_asked.back().get(),
                              m_source.timeoutUsec);
        if (r < 0) return m_source.failRead(question.member, r);
        m_slots.push_back(slot);
        ++m_waiting;
    }

    static int answered(sd_bus_message* answer, void* userdata, sd_bus_error*) {
        const Asked& asked = *static_cast<Asked*>(userdata);
        asked.questions->take(asked.number, answer);
        return 0;
    }

    void take(std::size_t number, sd_bus_message* answer) {
        --m_waiting;
        if (m_source.failed()) return;
        const std::size_t inhibitor = number / kQuestionCount;
        const Question& question = kQuestions[number % kQuestionCount];
        if (const sd_bus_error* error = sd_bus_message_get_error(answer)) {
            if (question.optional) return;
            Reply reply;
            if (error->name) reply.errorName = error->name;
            reply.errorText = error->message && *error->message ? error->message : reply.errorName;
            if (reply.unknownMember()) {
                m_gone[inhibitor] = true;
                return;
            }
            return m_source.failCall(question.member, reply);
        }
        const std::string got = signatureOf(answer);
        if (got != std::string(1, question.type)) {
            if (question.optional) return;
            return m_source.failSignature(question.member, got, std::string(1, question.type));
        }
        linuxdesktop::GnomeInhibitor& filled = m_inhibitors[inhibitor];
        int r = 0;
        if (question.type == 'u') {
            r = sd_bus_message_read_basic(answer, 'u', question.optional ? &filled.toplevelXid : &filled.flags);
        } else {
            auto text = readString(answer);
            if (!text) r = -EBADMSG;
            else (std::strcmp(question.member, "GetAppId") == 0 ? filled.appId : filled.reason) = std::move(*text);
        }
        if (r < 0) m_source.failRead(question.member, r);
    }

    SourceRead& m_source;
    const std::vector<std::string>& m_paths;
    std::vector<linuxdesktop::GnomeInhibitor> m_inhibitors;
    std::vector<bool> m_gone;
    std::vector<std::unique_ptr<Asked>> m_asked;
    std::vector<sd_bus_slot*> m_slots;
    std::size_t m_sent = 0;
    std::size_t m_waiting = 0;
};

void askEachInhibitor(SourceRead& source, const std::vector<std::string>& paths, linuxdesktop::LinuxReading& reading) {
    InhibitorQuestions questions(source, paths);
    questions.askAll(reading);
}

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
    askEachInhibitor(source, paths, reading);
}


// The member names one interface of an introspection document declares.

}  // namespace lullwick::linuxbus
