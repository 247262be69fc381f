/*
 * Finds the desktop applications the user is running by matching installed .desktop entries to
 * processes. The data folders, locale, process root and user ID are fixed at construction. From
 * them, installedApplications() reads the entries in order of precedence and reduces each to an
 * ID, a name and the base names of its programs. runningApplications() indexes those programs,
 * walks the numbered process folders and looks each process up by its executable, then by its
 * first argument. Nothing is cached, so each call reads the files again.
 */
#include "linux/LinuxWorkspace.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "linux/DesktopEntry.h"
#include "base/Text.h"

namespace lullwick {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDesktopSuffix = ".desktop";

// Programs that start something else. A process running one of them says nothing
// about which application it belongs to, so entries are never matched through them.
bool isGenericLauncher(std::string_view base) {
    // Without this list, an entry with "Exec=sh -c …" would claim the user's shells as its own. An
    // entry that starts through one of these can still be matched by its TryExec.
    static const std::set<std::string_view> launchers{
        "sh",   "bash", "dash", "zsh",  "ksh",  "mksh",  "fish", "csh",     "tcsh",
        "env",  "perl", "ruby", "node", "java", "mono",  "gjs",  "flatpak", "snap",
        "wine", "xdg-open", "python", "python2", "python3"};
    return launchers.count(base) > 0;
}

bool isAbsolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// "/a::b:/c" gives "/a" and "/c". An empty list gives one empty piece, which is dropped, so the
// result is empty. After the last piece start becomes size + 1, which ends the loop.
std::vector<std::string> splitColonList(std::string_view list) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t colon = list.find(':', start);
        if (colon == std::string_view::npos) colon = list.size();
        std::string_view piece = list.substr(start, colon - start);
        if (isAbsolute(piece)) pieces.emplace_back(piece);  // relative entries are invalid
        start = colon + 1;
    }
    return pieces;
}

// Unset and empty variables look alike to the callers, and both make them fall back. The value is
// copied because a later change to the environment may invalidate the pointer from getenv.
std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// HOME wins over the password database, so a user can redirect it. Empty when neither names a
// folder; the caller then leaves out the per-user data folder.
std::string homeDirectory() {
    std::string home = environmentValue("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return {};
}

// The name before the first '=' decides: "LANG=C" is an assignment, while "=x", "--size=2" and
// "/opt/a=b/run" are not, since '-' and '/' can't be part of a name.
bool isAssignment(std::string_view word) {
    const std::size_t eq = word.find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    return std::all_of(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(eq), [](char c) {
        return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

struct LocaleParts {
    std::string language, country, modifier;
};

// Cuts from the right: "sr_RS.UTF-8@latin" loses "@latin", then ".UTF-8", then "_RS", leaving
// "sr". Cutting at the dot first would throw the modifier away with the encoding. The untranslated
// locales, "C.UTF-8" among them, give nullopt.
std::optional<LocaleParts> parseLocale(std::string_view locale) {
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.substr(0, 2) == "C.") {
        return std::nullopt;
    }
    LocaleParts parts;
    if (const std::size_t at = locale.find('@'); at != std::string_view::npos) {
        parts.modifier = std::string(locale.substr(at + 1));
        locale = locale.substr(0, at);
    }
    if (const std::size_t dot = locale.find('.'); dot != std::string_view::npos) {
        locale = locale.substr(0, dot);
    }
    if (const std::size_t underscore = locale.find('_'); underscore != std::string_view::npos) {
        parts.country = std::string(locale.substr(underscore + 1));
        locale = locale.substr(0, underscore);
    }
    parts.language = std::string(locale);
    if (parts.language.empty()) return std::nullopt;
    return parts;
}

// Keys of the localized Name, most specific first.
std::vector<std::string> localizedNameKeys(const std::string& messagesLocale) {
    // For "sr_RS@latin" the keys are Name[sr_RS@latin], Name[sr_RS], Name[sr@latin], Name[sr] and
    // Name. The plain Name is added for every locale, so an entry without a translation still gets
    // its name.
    std::vector<std::string> keys;
    if (const std::optional<LocaleParts> p = parseLocale(messagesLocale)) {
        if (!p->country.empty() && !p->modifier.empty()) {
            keys.push_back("Name[" + p->language + "_" + p->country + "@" + p->modifier + "]");
        }
        if (!p->country.empty()) keys.push_back("Name[" + p->language + "_" + p->country + "]");
        if (!p->modifier.empty()) keys.push_back("Name[" + p->language + "@" + p->modifier + "]");
        keys.push_back("Name[" + p->language + "]");
    }
    keys.emplace_back("Name");
    return keys;
}

// A missing key counts as false, and so does any spelling other than exactly "true".
bool isTrue(const std::map<std::string, std::string>& group, const std::string& key) {
    const auto it = group.find(key);
    return it != group.end() && it->second == "true";
}

// Desktop-file ids of one applications folder and their files; a file in a subfolder
// takes the folder names into its id ("sub/foo.desktop" is "sub-foo.desktop").
std::vector<std::pair<std::string, fs::path>> desktopFilesIn(const fs::path& applications) {
    std::vector<std::pair<std::string, fs::path>> files;
    std::error_code error;
    // The error_code overloads keep a missing folder from throwing: it simply has no entries,
    // which is common for the folders in the search path.
    fs::recursive_directory_iterator it(applications, fs::directory_options::skip_permission_denied,
                                        error);
    if (error) return files;
    const fs::recursive_directory_iterator end;
    while (it != end) {
        const fs::path path = it->path();
        const std::string name = path.filename().string();
        // A separate error code, so a failed check, as on a dangling link, skips this one file and
        // doesn't end the walk. Links to regular files count as files.
        std::error_code statError;
        if (name.size() > kDesktopSuffix.size() && name.ends_with(kDesktopSuffix) &&
            fs::is_regular_file(path, statError)) {
            std::string id = path.lexically_relative(applications).generic_string();
            std::replace(id.begin(), id.end(), '/', '-');
            files.emplace_back(std::move(id), path);
        }
        it.increment(error);
        if (error) break;  // keep what was found before the folder went away
    }
    // Folders are read in no fixed order, and two files can yield the same ID: "sub/foo.desktop"
    // and "sub-foo.desktop". Sorting by ID and then path makes the winner the same on every run.
    std::sort(files.begin(), files.end());
    return files;
}

// Arguments in cmdline are separated by NUL bytes, so reading up to the first one keeps spaces
// within the program's path. Kernel threads have an empty cmdline and give nullopt, as does a
// process that has ended.
std::optional<std::string> readFirstArgument(const fs::path& cmdline) {
    std::ifstream in(cmdline, std::ios::binary);
    if (!in) return std::nullopt;
    std::string first;
    if (!std::getline(in, first, '\0') || first.empty()) return std::nullopt;
    return first;
}

// Linux adds " (deleted)" to the link once the running file has been removed or replaced, as an
// update does. "/usr/bin/gimp (deleted)" must still give "gimp", or the application would drop out
// of the list until restarted. A link that can't be read gives nullopt.
std::optional<std::string> executableName(const fs::path& exeLink) {
    std::error_code error;
    const fs::path target = fs::read_symlink(exeLink, error);
    if (error) return std::nullopt;
    std::string path = target.string();
    constexpr std::string_view deleted = " (deleted)";
    if (path.ends_with(deleted)) path.resize(path.size() - deleted.size());
    std::string base(text::baseName(path));
    if (base.empty()) return std::nullopt;
    return base;
}

// Tells process folders from the others in the process root, such as "self" or "sys". The digit
// test also rules out a sign, which from_chars could accept, and a number too large for Pid is
// refused instead of being cut short.
std::optional<Pid> pidFromName(std::string_view name) {
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    Pid pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return pid;
}

}  // namespace

// Finds the program behind any environment setup. The words "env", "-u", "FOO", "LANG=C",
// "/usr/bin/gimp" give "/usr/bin/gimp": env is passed, -u takes FOO with it, the assignment is
// skipped and the next word ends the search. Gives nullopt when the line can't be split or no
// program is left. Escapes are undone before splitting, because quoting applies to the unescaped
// text.
std::optional<std::string> desktopExecProgram(std::string_view exec) {
    const std::optional<std::vector<std::string>> arguments =
        desktopentry::execArguments(desktopentry::unescape(exec));
    if (!arguments) return std::nullopt;
    const std::vector<std::string>& words = *arguments;
    std::size_t i = 0;
    while (i < words.size()) {
        if (isAssignment(words[i])) {
            ++i;
        } else if (text::baseName(words[i]) == "env") {
            ++i;
            while (i < words.size() && (isAssignment(words[i]) || words[i].starts_with("-"))) {
                // i moves on before the test below, so it already points at the option's value.
                // "--unset=FOO" carries its value in the same word and needs no second step.
                const std::string& option = words[i++];
                // The options of env that take their value as the next word.
                if ((option == "-u" || option == "--unset" || option == "-C" || option == "--chdir") &&
                    i < words.size()) {
                    ++i;
                }
            }
        } else {
            break;
        }
    }
    if (i == words.size() || words[i].empty()) return std::nullopt;
    return words[i];
}

// The order of dataDirs is the order of precedence: the user's own folder comes first, so its
// entries override the system's.
LinuxWorkspace::Roots LinuxWorkspace::environmentRoots() {
    Roots roots;
    std::string dataHome = environmentValue("XDG_DATA_HOME");
    // A relative path counts as unset, as in the list of system folders.
    if (!isAbsolute(dataHome)) {
        const std::string home = homeDirectory();
        dataHome = home.empty() ? std::string() : home + "/.local/share";
    }
    if (!dataHome.empty()) roots.dataDirs.push_back(dataHome);

    std::string dataDirs = environmentValue("XDG_DATA_DIRS");
    std::vector<std::string> system = splitColonList(dataDirs);
    // Applies also when the variable is set but holds no absolute path, not only when it is
    // missing.
    if (system.empty()) system = {"/usr/local/share", "/usr/share"};
    roots.dataDirs.insert(roots.dataDirs.end(), system.begin(), system.end());

    // The first non-empty variable decides, even if it says "C": with LC_ALL=C and LANG=de_DE the
    // names stay untranslated.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value = environmentValue(name);
        if (!value.empty()) {
            roots.messagesLocale = std::move(value);
            break;
        }
    }
    roots.uid = ::getuid();
    return roots;
}

LinuxWorkspace::LinuxWorkspace() : LinuxWorkspace(environmentRoots()) {}

// Takes the roots as they are, without reading the environment, so a caller can point the
// workspace at other folders.
LinuxWorkspace::LinuxWorkspace(Roots roots) : m_roots(std::move(roots)) {}

std::optional<std::string> LinuxWorkspace::mainBundleIdentifier() const {
    return std::string(kLullwickBundleIdentifier);
}

std::vector<LinuxWorkspace::DesktopApplication> LinuxWorkspace::installedApplications() const {
    // An id seen in an earlier folder hides the same id further down, even when the
    // earlier entry is hidden itself: that is how a user removes a system entry.
    std::set<std::string> seen;
    std::vector<DesktopApplication> applications;
    const std::vector<std::string> nameKeys = localizedNameKeys(m_roots.messagesLocale);

    for (const std::string& dataDir : m_roots.dataDirs) {
        for (auto& [id, path] : desktopFilesIn(fs::path(dataDir) / "applications")) {
            if (!seen.insert(id).second) continue;
            const std::map<std::string, std::string> group = desktopentry::readMainGroup(path);
            // An entry skipped here or below has already taken its ID, so it still hides the same
            // ID in later folders.
            const auto type = group.find("Type");
            if (type == group.end() || type->second != "Application") continue;
            if (isTrue(group, "NoDisplay") || isTrue(group, "Hidden")) continue;

            DesktopApplication app;
            // The cut can't go below zero: desktopFilesIn() returns only names longer than the
            // suffix.
            app.id = id.substr(0, id.size() - kDesktopSuffix.size());
            for (const std::string& key : nameKeys) {
                if (const auto name = group.find(key); name != group.end()) {
                    // Shown to the user, so decoded; programs stay bytes to match /proc.
                    app.name = text::decodeUtf8Lossy(desktopentry::unescape(name->second));
                    break;
                }
            }
            // Keeps base names, to be compared with those of the processes. "Exec=/usr/bin/gimp
            // %U" with "TryExec=gimp" gives "gimp" once. An application left with no programs is
            // still returned, but no process can match it.
            auto addProgram = [&app](std::optional<std::string> program) {
                if (!program) return;
                std::string base(text::baseName(*program));
                if (base.empty() || isGenericLauncher(base)) return;
                if (std::find(app.programs.begin(), app.programs.end(), base) == app.programs.end()) {
                    app.programs.push_back(std::move(base));
                }
            };
            if (const auto exec = group.find("Exec"); exec != group.end()) {
                addProgram(desktopExecProgram(exec->second));
            }
            if (const auto tryExec = group.find("TryExec"); tryExec != group.end()) {
                // TryExec holds a single program and no arguments, so it is unescaped but not
                // split into words.
                addProgram(desktopentry::unescape(tryExec->second));
            }
            applications.push_back(std::move(app));
        }
    }
    return applications;
}

std::vector<WorkspaceApplication> LinuxWorkspace::runningApplications() const {
    std::vector<WorkspaceApplication> result;
    // The result is declared outside the try block, so applications added before an exception are
    // still returned.
    try {
        const std::vector<DesktopApplication> applications = installedApplications();
        // The first application (by precedence) that runs as a program owns it.
        std::map<std::string, const DesktopApplication*, std::less<>> byProgram;
        // emplace leaves an existing key alone, so the earlier entry keeps a program that two
        // entries share. The map points into applications, which must therefore stay unchanged and
        // outlive it.
        for (const DesktopApplication& app : applications) {
            for (const std::string& program : app.programs) byProgram.emplace(program, &app);
        }
        if (byProgram.empty()) return result;

        std::vector<Pid> pids;
        std::error_code error;
        fs::directory_iterator it(m_roots.procRoot, error);
        if (error) return result;
        const fs::directory_iterator end;
        while (it != end) {
            if (const std::optional<Pid> pid = pidFromName(it->path().filename().string())) {
                pids.push_back(*pid);
            }
            it.increment(error);
            if (error) break;
        }
        // Numeric order is what makes the first match the lowest process ID; the folder itself
        // promises no order.
        std::sort(pids.begin(), pids.end());

        // A desktop application is listed once, by its lowest process ID, however many
        // processes it runs (browsers and editors often run dozens), as the macOS
        // workspace lists each application once.
        std::set<std::string, std::less<>> listed;
        for (const Pid pid : pids) {
            const fs::path processDir = fs::path(m_roots.procRoot) / std::to_string(pid);
            struct stat info {};
            // A process may end between the listing and this call; stat then fails and it is
            // passed over. The folder's owner tells whose process it is, so other users'
            // applications stay out.
            if (::stat(processDir.c_str(), &info) != 0 || info.st_uid != m_roots.uid) continue;

            const DesktopApplication* match = nullptr;
            // The executable is asked first because a process can set its first argument to
            // anything. The argument helps when the program was started through a link: if "foo"
            // links to "foo-bin", the executable is "foo-bin", but the first argument can still
            // say "foo", as the entry does.
            if (const std::optional<std::string> exe = executableName(processDir / "exe")) {
                if (const auto found = byProgram.find(*exe); found != byProgram.end()) match = found->second;
            }
            if (match == nullptr) {
                if (const std::optional<std::string> argv0 = readFirstArgument(processDir / "cmdline")) {
                    const auto found = byProgram.find(text::baseName(*argv0));
                    if (found != byProgram.end()) match = found->second;
                }
            }
            if (match == nullptr) continue;
            if (!listed.insert(match->id).second) continue;

            WorkspaceApplication app;
            app.localizedName = match->name;
            app.bundleIdentifier = match->id;
            app.pid = pid;
            app.activationPolicy = ActivationPolicy::regular;
            result.push_back(std::move(app));
        }
    } catch (const std::exception&) {
        // A listing that cannot be completed gives what was read so far.
    }
    return result;
}

// Each call makes a new workspace, which reads the environment again.
std::shared_ptr<Workspace> defaultWorkspace() { return std::make_shared<LinuxWorkspace>(); }

}  // namespace lullwick
