/*
 * Runs two private dbus-daemons with python dbusmock processes on them, and steers those mocks
 * through their org.freedesktop.DBus.Mock interface. Construction has a fixed order: temporary
 * folder, daemons, environment variables, mocks, then a wait until every started mock owns its bus
 * name. The setters and fault makers send their calls through callOn, on the connection that
 * connectionFor picks, and many of them install a piece of Python code with addMethod. Setup
 * errors end in fail, which throws. cleanUp stops the mocks before the daemons and serves both the
 * destructor and a constructor that throws.
 */
#include "support/LinuxBusFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

// POSIX leaves the declaration of environ to the program; spawn copies it for its children.
extern char** environ;

namespace lullwick::testsupport {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMockInterface = "org.freedesktop.DBus.Mock";
// sd_bus_call counts in microseconds, so this is 20 seconds; a mock that takes longer to reply
// makes callOn report an error.
constexpr std::uint64_t kSetupCallUsec = 20'000'000;

// Takes both conventions in use here: sd-bus returns a negative errno value, while system calls
// leave a positive one in errno. So -2 and 2 give the same text.
std::string errnoText(int r) { return std::strerror(r < 0 ? -r : r); }

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("LinuxBusFixture: " + what); }

// A file that cannot be opened gives an empty string, so it can be used while an error message is
// being built.
std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Keeps "not set" (nullopt) apart from "set to nothing", so that restoreEnvironment can unset a
// variable that was absent before.
std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void restoreEnvironment(const char* name, const std::optional<std::string>& value) {
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
}

// Starts argv[0] with argv; stdout to `stdoutFd` (or the log), stderr to the log. The
// child receives SIGTERM if this thread goes away first.
pid_t spawn(const std::vector<std::string>& argv, int stdoutFd, const fs::path& log) {
    // These pointers lead into the strings of argv, which stay alive until the child has called
    // execve. The cast only satisfies execve's parameter type.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // Keep the mock templates' folder free of byte-code caches.
    std::vector<std::string> envStrings;
    // The environment is assembled before fork, because a child forked from a threaded process
    // should not allocate memory. The pointers in env are taken only once envStrings is complete:
    // a growing vector moves its strings and would leave them dangling.
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    envStrings.emplace_back("PYTHONDONTWRITEBYTECODE=1");
    std::vector<char*> env;
    for (std::string& entry : envStrings) env.push_back(entry.data());
    env.push_back(nullptr);

    // O_APPEND lets a mock that is started again add to its earlier log. O_CLOEXEC drops these
    // descriptors at execve, while the copies dup2 makes on 0, 1 and 2 stay open.
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (logFd < 0 || nullFd < 0) fail("cannot open " + log.string() + ": " + errnoText(errno));
    // The child compares its parent with this pid after asking for the death signal. If the parent
    // went away between fork and prctl, the signal would never come, so the child ends itself.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(nullFd, 0);
        ::dup2(stdoutFd >= 0 ? stdoutFd : logFd, 1);
        ::dup2(logFd, 2);
        ::execve(args[0], args.data(), env.data());
        ::_exit(127);
    }
    // Saved at once, because the two close calls may overwrite errno.
    const int forkError = errno;
    ::close(logFd);
    ::close(nullFd);
    if (pid < 0) fail("fork: " + errnoText(forkError));
    return pid;
}

// Reaps the process as well as testing it, so it returns true only once for a pid. The caller must
// then forget the pid, since the kernel may give the number to another process.
bool exited(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

struct MessageDeleter {
    void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
using MessagePtr = std::unique_ptr<sd_bus_message, MessageDeleter>;

// sd-bus reports failure as a negative number; zero and positive results both count as success.
void check(int r, const std::string& what) {
    if (r < 0) fail(what + ": " + errnoText(r));
}

// Sends one blocking method call and returns its reply. An error reply normally throws, but a
// caller that passes errorName gets the error's name there and a null result instead. Failing to
// create the message throws in either case. An empty append sends no arguments.
MessagePtr callOn(sd_bus* bus, const char* destination, const std::string& path, const char* interface, const char* member,
                  const std::function<void(sd_bus_message*)>& append, std::string* errorName = nullptr) {
    sd_bus_message* raw = nullptr;
    check(sd_bus_message_new_method_call(bus, &raw, destination, path.c_str(), interface, member), member);
    MessagePtr request(raw);
    if (append) append(request.get());
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call(bus, request.get(), kSetupCallUsec, &error, &reply);
    if (r < 0) {
        // Both texts are copied first, because sd_bus_error_free releases the strings they come
        // from. A failure without a message falls back to the errno text.
        const std::string name = error.name ? error.name : "";
        const std::string message = error.message ? error.message : errnoText(r);
        sd_bus_error_free(&error);
        if (errorName) {
            *errorName = name;
            return nullptr;
        }
        fail(std::string(member) + " on " + destination + " " + path + ": " + name + ": " + message);
    }
    return MessagePtr(reply);
}

// An empty value of a D-Bus signature in dbus-python's terms.
std::string emptyPythonValue(const std::string& signature) {
    if (signature.empty()) return "None";
    // The element type is what follows the 'a', so "ao" gives an array of signature "o". It has to
    // be spelled out because dbus-python cannot infer a type from an empty list.
    if (signature[0] == 'a') return "dbus.Array([], signature=" + pythonString(signature.substr(1)) + ")";
    // Only the first character decides; a type without a case here becomes None.
    switch (signature[0]) {
    case 's': return "''";
    case 'o': return "dbus.ObjectPath('/')";
    case 'b': return "False";
    case 'u': return "dbus.UInt32(0)";
    case 't': return "dbus.UInt64(0)";
    default: return "None";
    }
}

}  // namespace

// Writes each byte as two hex digits and lets Python decode them, so quotes, backslashes and line
// breaks need no escaping. The text "a'" becomes bytes.fromhex('6127').decode('utf-8'). The bytes
// must be valid UTF-8, or the decoding raises an exception inside the mock.
std::string pythonString(const std::string& text) {
    if (text.empty()) return "''";
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // unsigned char matters: a byte from 0x80 up would be negative as a signed char and index
    // before the start of digits.
    for (unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return "bytes.fromhex('" + hex + "').decode('utf-8')";
}

// waitForOwners polls for exactly these names, so each must be the name its mock claims on the
// bus.
const char* LinuxBusFixture::busName(Mock mock) {
    switch (mock) {
    case Mock::logind: return "org.freedesktop.login1";
    case Mock::gnome: return "org.gnome.SessionManager";
    case Mock::kde: return "org.kde.Solid.PowerManagement.PolicyAgent";
    }
    return "";
}

const char* LinuxBusFixture::mainObject(Mock mock) {
    switch (mock) {
    case Mock::logind: return "/org/freedesktop/login1";
    case Mock::gnome: return "/org/gnome/SessionManager";
    case Mock::kde: return "/org/kde/Solid/PowerManagement/PolicyAgent";
    }
    return "";
}

LinuxBusFixture::LinuxBusFixture() : LinuxBusFixture(Options{}) {}

LinuxBusFixture::LinuxBusFixture(Options options) {
    // Both values are saved before anything can fail, since cleanUp puts them back however far
    // construction got.
    m_savedSystemAddress = environment("DBUS_SYSTEM_BUS_ADDRESS");
    m_savedSessionAddress = environment("DBUS_SESSION_BUS_ADDRESS");
    // A destructor does not run for an object whose constructor throws, so the handler below has
    // to stop whatever was already started.
    try {
        // Under /tmp rather than $TMPDIR: a socket path has to stay short.
        char pattern[] = "/tmp/lullwick-bus-XXXXXX";
        // mkdtemp replaces the X characters in place, hence the writable array. m_directory is set
        // only after success, so cleanUp never removes a folder that was not made here.
        if (!::mkdtemp(pattern)) fail(std::string("mkdtemp: ") + errnoText(errno));
        m_directory = pattern;
        startDaemon(m_system, "system");
        startDaemon(m_session, "session");
        // Both, always: with no session address libdbus would start a stray bus.
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", m_system.address.c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_session.address.c_str(), 1);

        // All wanted mocks are launched before the first wait, so their start-up times overlap.
        // The pointers let waitForOwners clear the pid of a mock that has ended.
        std::vector<std::pair<Mock, Child*>> started;
        if (options.logind) {
            m_logind = startMock(Mock::logind, "logind");
            started.emplace_back(Mock::logind, &m_logind);
        }
        if (options.gnome) {
            // A template is given either by a name that dbusmock knows, as for logind, or by the
            // path of a Python file, as here.
            m_gnome = startMock(Mock::gnome, std::string(LULLWICK_TEST_MOCKS_DIR) + "/gnome_session.py");
            started.emplace_back(Mock::gnome, &m_gnome);
        }
        if (options.kde != Kde::none) {
            m_kde = startMock(Mock::kde, std::string(LULLWICK_TEST_MOCKS_DIR) +
                                            (options.kde == Kde::plasma5 ? "/kde_policyagent5.py" : "/kde_policyagent6.py"));
            started.emplace_back(Mock::kde, &m_kde);
        }
        waitForOwners(started);
    } catch (...) {
        cleanUp();
        throw;
    }
}

LinuxBusFixture::~LinuxBusFixture() { cleanUp(); }

// Writes a configuration, starts the daemon, reads its address from a pipe and connects to it.
// Each field of daemon is filled as soon as its value exists, so stopDaemon can also deal with a
// half-started one.
void LinuxBusFixture::startDaemon(Daemon& daemon, const char* type) {
    const fs::path config = m_directory / (std::string(type) + ".conf");
    {
        // The inner scope closes the stream, so the whole file is on disk before the daemon reads
        // it.
        std::ofstream out(config);
        // With unix:tmpdir the daemon picks its own socket name inside the folder, which is why
        // the address has to be read back. The open policy lets mocks run by the test's user own
        // names such as org.freedesktop.login1.
        out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>" << type << "</type>\n"
               "  <listen>unix:tmpdir=" << m_directory.string() << "</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow user=\"*\"/>\n"
               "    <allow own=\"*\"/>\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow receive_sender=\"*\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "  </policy>\n"
               "</busconfig>\n";
        if (!out) fail("cannot write " + config.string());
    }
    int fds[2];
    // Only the copy on the daemon's standard output survives execve. Once this process closes its
    // own write end, a daemon that exits gives end of file instead of a long wait.
    if (::pipe2(fds, O_CLOEXEC) != 0) fail(std::string("pipe: ") + errnoText(errno));
    // --nofork keeps the daemon our own child: it can be waited for, and it goes when
    // the test process goes.
    daemon.pid = spawn({"/usr/bin/dbus-daemon", "--nofork", "--print-address=1", "--config-file=" + config.string()},
                       fds[1], m_directory / (std::string(type) + "-bus.log"));
    ::close(fds[1]);
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // The address may arrive in pieces, so reading goes on until there is a whole line.
    while (line.find('\n') == std::string::npos) {
        // The remaining time is worked out again on each pass, so 15 seconds cover the whole line
        // and not each read. It is tested before poll, which would take a negative timeout as
        // "wait for ever".
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[512];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        // Zero means the daemon closed its output; leaving the loop without a newline leads to the
        // failure below, which quotes the log.
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (line.find('\n') == std::string::npos) {
        fail(std::string(type) + " dbus-daemon gave no address: " + fileText(m_directory / (std::string(type) + "-bus.log")));
    }
    daemon.address = line.substr(0, line.find('\n'));

    sd_bus* bus = nullptr;
    check(sd_bus_new(&bus), "sd_bus_new");
    // Stored before the next checks, so that cleanUp releases the connection if one of them
    // throws.
    daemon.connection = bus;
    check(sd_bus_set_address(bus, daemon.address.c_str()), "sd_bus_set_address");
    // Makes sd_bus_start say Hello to the daemon and get a unique name, as a message bus requires.
    // It has to be set before the start, like the address.
    check(sd_bus_set_bus_client(bus, 1), "sd_bus_set_bus_client");
    check(sd_bus_start(bus), std::string("connecting to the ") + type + " bus");
}

// Returns as soon as the process is launched. The mock answers nothing until it owns its name, so
// waitForOwners must come before any call to it.
LinuxBusFixture::Child LinuxBusFixture::startMock(Mock mock, const std::string& templateName) {
    Child started;
    started.name = busName(mock);
    started.log = m_directory / (started.name + ".log");
    const bool system = mock == Mock::logind;
    started.pid = spawn({"/usr/bin/python3", "-m", "dbusmock", system ? "--system" : "--session", "--template", templateName},
                        -1, started.log);
    return started;
}

void LinuxBusFixture::waitForOwners(const std::vector<std::pair<Mock, Child*>>& mocks) {
    // One deadline is shared by the whole list, not 30 seconds for each mock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (const auto& [mock, started] : mocks) {
        while (true) {
            // Asks the bus daemon itself, which can answer before the mock is there.
            MessagePtr reply = callOn(connectionFor(mock), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                      "org.freedesktop.DBus", "NameHasOwner",
                                      [&](sd_bus_message* m) { sd_bus_message_append(m, "s", busName(mock)); });
            // sd-bus stores a "b" through an int pointer; a C++ bool would be too small for it.
            int owned = 0;
            check(sd_bus_message_read(reply.get(), "b", &owned), "NameHasOwner");
            if (owned) break;
            // A mock that died will never own its name, so this fails at once with its log rather
            // than at the deadline. exited has reaped it, and clearing the pid keeps cleanUp from
            // signalling a number that may belong to another process.
            if (exited(started->pid)) {
                started->pid = -1;
                fail("the " + started->name + " mock ended: " + fileText(started->log));
            }
            if (std::chrono::steady_clock::now() > deadline) fail("the " + started->name + " mock took over 30 s to start");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

LinuxBusFixture::Child& LinuxBusFixture::child(Mock mock) {
    switch (mock) {
    case Mock::logind: return m_logind;
    case Mock::gnome: return m_gnome;
    case Mock::kde: return m_kde;
    }
    return m_logind;
}

// A bus that was stopped has a null connection, so using one of its mocks after stopSessionBus
// throws here instead of handing null to sd-bus.
sd_bus* LinuxBusFixture::connectionFor(Mock mock) {
    sd_bus* bus = mock == Mock::logind ? m_system.connection : m_session.connection;
    if (!bus) fail("that bus is stopped");
    return bus;
}

// Installs Python code as the body of a method; the code answers through the variable ret or
// raises an exception. An empty objectPath stands for the mock's main object.
void LinuxBusFixture::addMethod(Mock mock, const std::string& objectPath, const std::string& interface,
                                const std::string& member, const std::string& inSignature,
                                const std::string& outSignature, const std::string& code) {
    const std::string path = objectPath.empty() ? mainObject(mock) : objectPath;
    callOn(connectionFor(mock), busName(mock), path, kMockInterface, "AddMethod", [&](sd_bus_message* m) {
        sd_bus_message_append(m, "sssss", interface.c_str(), member.c_str(), inSignature.c_str(), outSignature.c_str(),
                              code.c_str());
    });
}

void LinuxBusFixture::setLogindInhibitors(const std::vector<linuxdesktop::LogindInhibitor>& rows) {
    // Builds one Python assignment with a dbus.Struct for each row. Python accepts the comma left
    // after the last one, and the outer signature gives the array its type even when there are no
    // rows.
    std::string code = "ret = dbus.Array([";
    for (const auto& row : rows) {
        code += "dbus.Struct((" + pythonString(row.what) + ", " + pythonString(row.who) + ", " + pythonString(row.why) +
                ", " + pythonString(row.mode) + ", dbus.UInt32(" + std::to_string(row.uid) + "), dbus.UInt32(" +
                std::to_string(row.pid) + ")), signature='ssssuu'), ";
    }
    code += "], signature='(ssssuu)')";
    addMethod(Mock::logind, {}, "org.freedesktop.login1.Manager", "ListInhibitors", "", "a(ssssuu)", code);
}

void LinuxBusFixture::setLogindProperty(const std::string& name, const Value& value) {
    // Shared by both calls below, so a property is encoded alike when it is added and when it is
    // changed.
    auto appendValue = [&](sd_bus_message* m) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // A variant is appended as its inner signature followed by the value. The last
                // branch is the pair, sent as a (st) structure.
                if constexpr (std::is_same_v<T, std::string>) sd_bus_message_append(m, "v", "s", v.c_str());
                else if constexpr (std::is_same_v<T, bool>) sd_bus_message_append(m, "v", "b", static_cast<int>(v));
                else if constexpr (std::is_same_v<T, std::uint32_t>) sd_bus_message_append(m, "v", "u", v);
                else if constexpr (std::is_same_v<T, std::uint64_t>) sd_bus_message_append(m, "v", "t", v);
                else sd_bus_message_append(m, "v", "(st)", v.first.c_str(), v.second);
            },
            value);
    };
    // Tries to add the property first. Only an error whose name contains PropertyExists leads on
    // to UpdateProperties; any other error throws.
    std::string errorName;
    MessagePtr reply = callOn(
        connectionFor(Mock::logind), busName(Mock::logind), mainObject(Mock::logind), kMockInterface, "AddProperty",
        [&](sd_bus_message* m) {
            sd_bus_message_append(m, "ss", "org.freedesktop.login1.Manager", name.c_str());
            appendValue(m);
        },
        &errorName);
    if (reply) return;
    if (errorName.find("PropertyExists") == std::string::npos) fail("AddProperty " + name + ": " + errorName);
    callOn(connectionFor(Mock::logind), busName(Mock::logind), mainObject(Mock::logind), kMockInterface,
           "UpdateProperties", [&](sd_bus_message* m) {
               sd_bus_message_append(m, "s", "org.freedesktop.login1.Manager");
               // UpdateProperties takes a dictionary, a{sv}, here with a single entry. The entry
               // is closed before the array that holds it.
               sd_bus_message_open_container(m, 'a', "{sv}");
               sd_bus_message_open_container(m, 'e', "sv");
               sd_bus_message_append(m, "s", name.c_str());
               appendValue(m);
               sd_bus_message_close_container(m);
               sd_bus_message_close_container(m);
           });
}

void LinuxBusFixture::addLogindSession(const std::string& id, const std::string& seat, std::uint32_t uid,
                                       const std::string& user, bool active) {
    callOn(connectionFor(Mock::logind), busName(Mock::logind), mainObject(Mock::logind), kMockInterface, "AddSession",
           [&](sd_bus_message* m) {
               // The order is id, seat, uid, user and active, and "b" reads an int from the
               // argument list.
               sd_bus_message_append(m, "ssusb", id.c_str(), seat.c_str(), uid, user.c_str(), static_cast<int>(active));
           });
}

void LinuxBusFixture::setLogindAnswer(const std::string& member, const std::string& answer) {
    // For the answer "yes" the code is ret = bytes.fromhex('796573').decode('utf-8').
    addMethod(Mock::logind, {}, "org.freedesktop.login1.Manager", member, "", "s", "ret = " + pythonString(answer));
}

std::string LinuxBusFixture::addGnomeInhibitor(const std::string& appId, const std::string& reason, std::uint32_t flags) {
    MessagePtr reply = callOn(connectionFor(Mock::gnome), busName(Mock::gnome), mainObject(Mock::gnome), kMockInterface,
                              "AddInhibitor", [&](sd_bus_message* m) {
                                  sd_bus_message_append(m, "ssu", appId.c_str(), reason.c_str(), flags);
                              });
    // The path points into the reply message. Returning it makes a std::string copy before the
    // reply is released.
    const char* path = nullptr;
    check(sd_bus_message_read(reply.get(), "o", &path), "AddInhibitor");
    return path;
}

void LinuxBusFixture::removeGnomeInhibitor(const std::string& objectPath) {
    callOn(connectionFor(Mock::gnome), busName(Mock::gnome), mainObject(Mock::gnome), kMockInterface, "RemoveInhibitor",
           [&](sd_bus_message* m) { sd_bus_message_append(m, "o", objectPath.c_str()); });
}

void LinuxBusFixture::startKde(Kde shape) {
    // The old mock goes first, so that two processes do not compete for the same bus name. For
    // Kde::none this is all that happens.
    stopMock(Mock::kde);
    if (shape == Kde::none) return;
    m_kde = startMock(Mock::kde, std::string(LULLWICK_TEST_MOCKS_DIR) +
                                    (shape == Kde::plasma5 ? "/kde_policyagent5.py" : "/kde_policyagent6.py"));
    waitForOwners({{Mock::kde, &m_kde}});
}

// Sends rows of two strings, while setKdeInhibitions6 sends five fields to the same SetInhibitions
// member, so the mock that is running has to be of the matching shape. An empty list is sent as an
// empty array.
void LinuxBusFixture::setKdeInhibitions5(const std::vector<std::pair<std::string, std::string>>& rows) {
    callOn(connectionFor(Mock::kde), busName(Mock::kde), mainObject(Mock::kde), kMockInterface, "SetInhibitions",
           [&](sd_bus_message* m) {
               sd_bus_message_open_container(m, 'a', "(ss)");
               for (const auto& [app, reason] : rows) sd_bus_message_append(m, "(ss)", app.c_str(), reason.c_str());
               sd_bus_message_close_container(m);
           });
}

void LinuxBusFixture::setKdeInhibitions6(const std::vector<Kde6Row>& rows) {
    callOn(connectionFor(Mock::kde), busName(Mock::kde), mainObject(Mock::kde), kMockInterface, "SetInhibitions",
           [&](sd_bus_message* m) {
               sd_bus_message_open_container(m, 'a', "(ssssu)");
               for (const auto& row : rows) {
                   sd_bus_message_append(m, "(ssssu)", row.what.c_str(), row.who.c_str(), row.why.c_str(),
                                         row.mode.c_str(), row.state);
               }
               sd_bus_message_close_container(m);
           });
}

// The installed code raises a DBusException whose name becomes the D-Bus error name the caller
// sees. Both texts go through pythonString, so they may contain quotes.
void LinuxBusFixture::makeMethodFail(Mock mock, const std::string& interface, const std::string& member,
                                     const std::string& outSignature, const std::string& errorName,
                                     const std::string& message, const std::string& objectPath) {
    addMethod(mock, objectPath, interface, member, "", outSignature,
              "raise dbus.exceptions.DBusException(" + pythonString(message) + ", name=" + pythonString(errorName) + ")");
}

void LinuxBusFixture::makeMethodSlow(Mock mock, const std::string& interface, const std::string& member,
                                     const std::string& outSignature, std::chrono::milliseconds delay,
                                     const std::string& objectPath) {
    // Python sleeps in seconds: 1500 ms becomes time.sleep(1.500000).
    addMethod(mock, objectPath, interface, member, "", outSignature,
              "time.sleep(" + std::to_string(delay.count() / 1000.0) + "); ret = " + emptyPythonValue(outSignature));
}

void LinuxBusFixture::makeMethodAnswer(Mock mock, const std::string& interface, const std::string& member,
                                       const std::string& outSignature, const std::string& pythonValue,
                                       const std::string& objectPath) {
    // pythonValue goes in as it is, so text from elsewhere should first pass through pythonString.
    addMethod(mock, objectPath, interface, member, "", outSignature, "ret = " + pythonValue);
}

// Asks with SIGTERM, allows three seconds, then kills and waits, so no zombie is left. Setting pid
// to -1 makes a second call do nothing.
void LinuxBusFixture::stopProcess(pid_t& pid) {
    // More than a shortcut: kill with -1 would signal every process this user may signal, and with
    // 0 the test's own process group.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!exited(pid)) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pid = -1;
}

void LinuxBusFixture::stopDaemon(Daemon& daemon) {
    if (daemon.connection) {
        // The connection is closed while the daemon still runs, and then cleared so that
        // connectionFor can tell that the bus is stopped.
        sd_bus_flush_close_unref(daemon.connection);
        daemon.connection = nullptr;
    }
    stopProcess(daemon.pid);
}

void LinuxBusFixture::stopMock(Mock mock) { stopProcess(child(mock).pid); }

// Leaves the address and the environment variable as they are, so code under test finds a bus that
// no longer answers. cleanUp can still run afterwards, because the stopped parts are skipped.
void LinuxBusFixture::stopSessionBus() {
    stopMock(Mock::gnome);
    stopMock(Mock::kde);
    stopDaemon(m_session);
}

// Works on a fixture in any state, even one with nothing started. The folder goes last, since the
// processes keep their sockets and logs in it.
void LinuxBusFixture::cleanUp() {
    stopMock(Mock::logind);
    stopMock(Mock::gnome);
    stopMock(Mock::kde);
    stopDaemon(m_system);
    stopDaemon(m_session);
    restoreEnvironment("DBUS_SYSTEM_BUS_ADDRESS", m_savedSystemAddress);
    restoreEnvironment("DBUS_SESSION_BUS_ADDRESS", m_savedSessionAddress);
    if (!m_directory.empty()) {
        // Takes the error instead of throwing, as this also runs from the destructor.
        std::error_code ignored;
        fs::remove_all(m_directory, ignored);
        m_directory.clear();
    }
}

}  // namespace lullwick::testsupport
