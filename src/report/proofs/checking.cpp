// --check-proofs: finding each UNSAT run's proof, running the user's checker
// on it in a process group of its own, and keeping what it printed.
#include "checking.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include "archive.hpp"
#include "naming.hpp"
#include "text.hpp"
#include "verdicts.hpp"

// Runs an outside checker on the proofs of a report's UNSAT runs and keeps how each check ended.
// checkProofs first goes through the campaigns in one thread and gives every UNSAT run a reason
// for no check, an earlier check's result, or a job. Worker threads then take the jobs, unpack
// compressed files, call runChecker and write an .end record beside the checker's output; a later
// report compares that record to decide on reuse. The set of running process groups, guarded by
// its mutex, is shared by runChecker and killRunningChecks. checkedProof turns a finished check
// into a fact.
extern char** environ;

namespace {

namespace fs = std::filesystem;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The process groups of the checks running, for a stop signal to end them.
std::mutex runningMutex;
// Guarded by runningMutex. Each entry is a checker's process id, which is also its group's id. It
// is put in as the checker is spawned and taken out just before the process is reaped, so no entry
// can name an id the system has given to another process.
std::set<pid_t> running;

std::string errnoText(int error) { return std::strerror(error); }

// A record's value on one line: a backslash and a line break escaped.
std::string oneLine(std::string_view text) {
    // The backslash is escaped as well as the line break, so that two different texts never give
    // the same line: a path with a real line break and one with a backslash followed by the letter
    // n stay distinct in the record.
    std::string line;
    for (const char c : text) {
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    return line;
}

constexpr std::string_view kRecordHeader = "quorvex-report proof check\n";

// What a check was asked to do, as its record keeps it: a check on disk is
// reused only for the same command, formula and proof file.
std::string recordOf(const CheckSettings& settings, const std::string& formula, const std::string& proof) {
    std::string record(kRecordHeader);
    record += "command " + oneLine(settings.command) + "\n";
    record += "formula " + oneLine(formula) + "\n";
    record += "proof " + oneLine(proof) + "\n";
    struct stat info;
    // The proof's size and modification time, to the nanosecond, make a rewritten proof differ
    // from the one checked before. If the file cannot be examined the line is left out; an earlier
    // record that has it then fails to match in reusable, which finds proof-file where it expects
    // limit.
    if (stat(proof.c_str(), &info) == 0)
        record += "proof-file " + std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                  std::to_string(info.st_mtim.tv_nsec) + "\n";
    return record;
}

// 17 significant digits are enough for a double to be read back exactly. Without them a limit
// could come back slightly smaller than it was, and reusable would refuse a timeout under the very
// same limit.
std::string limitText(double limit) {
    std::ostringstream text;
    text.precision(17);
    text << limit;
    return text.str();
}

// Writes what reusable reads back: end exit 0, end signal 11, or end timeout 15. A timeout has no
// number when the checker left by itself after being told to stop. The reason for a check that did
// not start is escaped to keep the record to its lines.
std::string endLine(const CheckOutcome& outcome) {
    std::string line = "end " + endName(outcome.end);
    if (outcome.end == CheckEnd::Exited) line += " " + std::to_string(outcome.exitStatus);
    if (outcome.end == CheckEnd::Signalled || (outcome.end == CheckEnd::TimedOut && outcome.signal != 0))
        line += " " + std::to_string(outcome.signal);
    if (outcome.end == CheckEnd::NotStarted) line += " " + oneLine(outcome.detail);
    return line + "\n";
}

// A file that cannot be opened gives an empty text, the same as an empty file. In reusable neither
// can match, since what was asked always begins with the record's header.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The earlier check's ending, when its record asked the same and its end
// still stands: an exit or a signal, or a timeout under a limit as long as
// this one's. None otherwise.
std::optional<CheckOutcome> reusable(const std::string& recordPath, const std::string& asked, double limit) {
    const std::string record = readWhole(recordPath);
    // Command, formula path, proof path and the proof's size and time are compared in one go, as
    // the exact start of the record. The limit comes after them because a different limit does not
    // always rule out reuse.
    if (!record.starts_with(asked)) return std::nullopt;
    std::istringstream rest(record.substr(asked.size()));
    std::string limitWord, limitValue, endWord, kind;
    rest >> limitWord >> limitValue >> endWord >> kind;
    if (limitWord != "limit" || endWord != "end") return std::nullopt;
    CheckOutcome outcome;
    char* stop = nullptr;
    const double earlierLimit = std::strtod(limitValue.c_str(), &stop);
    if (kind == "exit") {
        outcome.end = CheckEnd::Exited;
        if (!(rest >> outcome.exitStatus)) return std::nullopt;
    } else if (kind == "signal") {
        outcome.end = CheckEnd::Signalled;
        if (!(rest >> outcome.signal)) return std::nullopt;
    } else if (kind == "timeout") {
        // A checker stopped after 100 s would also have passed a limit of 60 s, so that timeout
        // stands; under a limit of 200 s it might have finished, and the check is run again. An
        // unreadable limit counts as no match. Exits and signals are reused whatever the limit
        // was.
        if (stop == limitValue.c_str() || earlierLimit < limit) return std::nullopt;
        outcome.end = CheckEnd::TimedOut;
        // A timeout line without a number is a valid one, so a failed read here means no signal
        // and not a broken record.
        if (!(rest >> outcome.signal)) outcome.signal = 0;
    } else {
        return std::nullopt;
    }
    return outcome;
}

// The file linked, else copied, to its place in the new report.
bool carryOver(const std::string& from, const std::string& to) {
    std::error_code failure;
    fs::remove(to, failure);
    // A hard link costs no copying and no space. It fails where the two reports are on different
    // file systems, for one, and then the contents are copied.
    if (link(from.c_str(), to.c_str()) == 0) return true;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, failure);
}

// Gives the matching ending so that the caller can cut exactly that many characters off the name.
// Endings of packings other than compression are passed over, and a name that is nothing but the
// ending does not match.
std::optional<std::string_view> compressionOf(std::string_view name) {
    for (const auto& [suffix, packing] : packingSuffixes)
        if (packing == Packing::Compression && name.size() > suffix.size() && name.ends_with(suffix)) return suffix;
    return std::nullopt;
}

bool regularFile(const std::string& path) {
    // stat follows symbolic links, so a link to a proof counts as a file; a folder or a pipe of
    // that name does not.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The first proof named for the log's instance that is a file (naming.hpp's
// proofSuffixes, or --proof-name's): each name plain, then with each
// compression suffix.
std::string findProof(const std::string& folder, const std::string& name, const std::string& pattern) {
    std::vector<std::string> names;
    // A pattern replaces the built-in suffixes altogether: with one given, a proof under a usual
    // name is no longer found.
    if (!pattern.empty())
        names.push_back(proofNamed(pattern, name));
    else
        for (const std::string_view suffix : proofSuffixes) names.push_back(name + std::string(suffix));
    // All forms of one name are tried before the next name, so a compressed proof with an earlier
    // suffix is chosen over a plain one with a later suffix. An empty result means that no
    // candidate was a file.
    for (const std::string& proof : names) {
        const std::string plain = folder.empty() ? proof : folder + "/" + proof;
        if (regularFile(plain)) return plain;
        for (const auto& [suffix, packing] : packingSuffixes)
            if (packing == Packing::Compression && regularFile(plain + std::string(suffix)))
                return plain + std::string(suffix);
    }
    return {};
}

// The text of the compressed file open at in, written out plain to to.
bool unpackFrom(int in, const std::string& from, const std::string& to, std::string& error) {
    Decompressor decompressor;
    if (!decompressor.open(in)) {
        error = "cannot decompress " + from + ": " + decompressor.error();
        return false;
    }
    // On a later failure the partly written file stays behind. checkProofs unpacks into a scratch
    // folder that it removes after the check, and does not start the checker on such a file.
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        error = "cannot create " + to + ": " + errnoText(errno);
        return false;
    }
    const BlockSource source = decompressor.source();
    bool ok = true;
    for (;;) {
        const char* block = nullptr;
        // The source lends its own block of text: a positive count is that many bytes, 0 is the
        // end, and a negative count is a failure, explained by the decompressor or, if it has no
        // message, by errno.
        const ssize_t got = source.lend(source.context, &block);
        if (got == 0) break;
        if (got < 0) {
            error = "cannot decompress " + from + ": " +
                    (decompressor.error().empty() ? errnoText(errno) : decompressor.error());
            ok = false;
            break;
        }
        // write may take only part of a block, so the rest is offered again from where it stopped.
        // An interruption by a signal is tried again and is no error.
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t wrote = write(out, block + done, static_cast<std::size_t>(got - done));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) {
                error = "cannot write " + to + ": " + errnoText(errno);
                ok = false;
            } else {
                done += wrote;
            }
        }
        if (!ok) break;
    }
    // Some file systems report a failed write only on closing, so the result counts. An error
    // found earlier keeps its own message.
    if (close(out) != 0 && ok) {
        error = "cannot write " + to + ": " + errnoText(errno);
        ok = false;
    }
    return ok;
}

// A compressed proof written out plain, for checkers that read a file.
bool unpack(const std::string& from, const std::string& to, std::string& error) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = "cannot open " + from + ": " + errnoText(errno);
        return false;
    }
    const bool ok = unpackFrom(in, from, to, error);  // the decompressor gone before its file is closed
    close(in);
    return ok;
}

bool writeWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes what is still buffered, so the state tested below covers the last bytes too.
    // A file that could not be opened also ends up as false.
    out.close();
    return static_cast<bool>(out);
}

std::string escapedPart(std::string_view part, bool label) {
    // An empty part, a dot and two dots would change or leave the folder if used as they are. They
    // become %, %2E and %2E%2E. No other part can yield these, because a % in a name is always
    // written as %25.
    if (part.empty() || part == "." || part == "..") {
        std::string dots = part.empty() ? "%" : "";
        for (std::size_t i = 0; i < part.size(); ++i) dots += "%2E";
        return dots;
    }
    std::string escaped;
    for (const char c : part) {
        if (c == '%')
            escaped += "%25";
        else if (c == '/' && label)
            escaped += "%2F";
        else
            escaped += c;
    }
    return escaped;
}

}  // namespace

// Splits at spaces, tabs and line breaks, with quotes and backslashes much as in a shell, but
// expands nothing. Pieces that touch form one word: a'b c'd gives the single word ab cd. On
// failure error is set and words may already hold the words before the fault.
bool splitCommand(std::string_view text, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (blank(c)) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        // Set before the character is looked at, so a pair of empty quotes still counts as a word,
        // an empty one.
        inWord = true;
        if (c == '\\') {
            if (++i == text.size()) {
                error = "the command ends in a backslash";
                return false;
            }
            word += text[i];
        } else if (c == '\'') {
            const std::size_t close = text.find('\'', i + 1);
            if (close == std::string_view::npos) {
                error = "the command's ' quote is not closed";
                return false;
            }
            // Between single quotes everything is taken as it stands, backslashes included. Moving
            // i to the closing quote lets the loop go on with the character after it.
            word.append(text.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i == text.size()) {
                    error = "the command's \" quote is not closed";
                    return false;
                }
                if (text[i] == '"') break;
                // Within double quotes a backslash escapes only a double quote or another
                // backslash. Before any other character it is kept as part of the word.
                if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) ++i;
                word += text[i];
            }
        } else {
            word += c;
        }
    }
    if (inWord) words.push_back(std::move(word));
    if (words.empty()) {
        error = "the command is empty";
        return false;
    }
    return true;
}

// Runs after the command has been split, so a path with spaces in it stays within one argument.
// The words are gone through once and inserted text is not looked at again: a formula path that
// happens to contain {proof} is passed on unchanged.
std::vector<std::string> substituted(const std::vector<std::string>& words, const std::string& formula,
                                     const std::string& proof) {
    constexpr std::string_view formulaMark = "{formula}", proofMark = "{proof}";
    std::vector<std::string> argv;
    for (const std::string& word : words) {
        std::string out;
        for (std::size_t i = 0; i < word.size();) {
            const std::string_view rest = std::string_view(word).substr(i);
            if (rest.starts_with(formulaMark)) {
                out += formula;
                i += formulaMark.size();
            } else if (rest.starts_with(proofMark)) {
                out += proof;
                i += proofMark.size();
            } else {
                out += word[i++];
            }
        }
        argv.push_back(std::move(out));
    }
    return argv;
}

std::string findProgram(const std::string& word, std::string& error) {
    const auto executable = [](const std::string& path) {
        struct stat info;
        return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
    };
    // A word with a slash is a path and is not looked for on PATH, as in a shell.
    if (word.find('/') != std::string::npos) {
        if (executable(word)) return word;
        error = "checker '" + word + "' is not an executable file";
        return {};
    }
    const char* path = std::getenv("PATH");
    // POSIX leaves an unset PATH to the system: the usual folders.
    const std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (std::size_t start = 0;;) {
        const std::size_t colon = folders.find(':', start);
        // Cuts out one entry between colons. In /usr/bin::/bin the second entry is empty and
        // stands for the working folder; a colon at the end gives one more empty entry in the same
        // way.
        std::string folder = folders.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (folder.empty()) folder = ".";  // an empty entry is the working folder
        if (const std::string candidate = folder + "/" + word; executable(candidate)) return candidate;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    error = "checker '" + word + "' not found on PATH";
    return {};
}

// An empty pattern is refused because findProof takes an empty one to mean that none was given. A
// leading slash is refused because the name is always joined to the log's folder.
bool proofNameValid(std::string_view pattern, std::string& error) {
    if (pattern.empty()) {
        error = "--proof-name '': the pattern is empty";
        return false;
    }
    if (pattern.starts_with('/')) {
        error = "--proof-name '" + std::string(pattern) + "': the pattern is a path relative to the log's folder";
        return false;
    }
    return true;
}

// Every {name} in the pattern is replaced, and a pattern without one gives the same file name for
// all logs of a folder. With proofs/{name}.drat and the name a, the result is proofs/a.drat. Text
// put in is not searched again.
std::string proofNamed(std::string_view pattern, std::string_view name) {
    constexpr std::string_view mark = "{name}";
    std::string named;
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern.substr(i).starts_with(mark)) {
            named += name;
            i += mark.size();
        } else {
            named += pattern[i++];
        }
    }
    return named;
}

// These words are part of the record on disk: reusable compares exit, signal and timeout
// literally, so renaming one makes earlier checks of that kind count as not done.
std::string endName(CheckEnd end) {
    switch (end) {
        case CheckEnd::Exited: return "exit";
        case CheckEnd::Signalled: return "signal";
        case CheckEnd::TimedOut: return "timeout";
        case CheckEnd::NotStarted: return "not-started";
        case CheckEnd::NoProof: return "no-proof";
        case CheckEnd::NoFormula: return "no-formula";
        case CheckEnd::Unsupported: return "unsupported";
    }
    return "";
}

// The label becomes a single folder, its slashes escaped, while the log's own slashes remain
// folders. Label a/b with log x/../y gives a%2Fb/x/%2E%2E/y, which cannot climb out of the folder
// it is put in, and different pairs of label and log keep different names.
std::string keptName(std::string_view label, std::string_view log) {
    std::string kept = escapedPart(label, true);
    for (std::size_t start = 0;;) {
        const std::size_t slash = log.find('/', start);
        kept += '/';
        kept += escapedPart(log.substr(start, slash == std::string_view::npos ? slash : slash - start), false);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return kept;
}

// Starts the program in a new process group, waits for it under the limit, and ends the whole
// group. program is the file run and argv the words it sees, argv[0] among them. What it prints on
// either stream goes to output, which is emptied first. If nothing could be started the outcome
// stays NotStarted, with the reason in detail.
CheckOutcome runChecker(const std::string& program, const std::vector<std::string>& argv, const std::string& output,
                        double limit, double grace) {
    using Clock = std::chrono::steady_clock;
    CheckOutcome outcome;
    outcome.end = CheckEnd::NotStarted;
    // O_CLOEXEC keeps this descriptor out of checkers that other threads start at the same moment.
    // The copies made onto standard output and standard error do not inherit the flag, so this
    // checker keeps those.
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        outcome.detail = "cannot create " + output + ": " + errnoText(errno);
        return outcome;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that the limit ends everything it started; the
    // stop signals this program blocks, and any it ignores, are the checker's again.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    std::vector<char*> args;
    // posix_spawn wants pointers to non-const characters and a null at the end. The pointers are
    // borrowed from argv, which must stay unchanged until the call returns.
    for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int failed;
    {
        // Registered before a stop signal can look, so that none is missed.
        std::lock_guard<std::mutex> hold(runningMutex);
        failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(), environ);
        if (failed == 0) running.insert(pid);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(fd);
    if (failed != 0) {
        // posix_spawn returns the error number and does not promise to set errno, so the text is
        // made from its result.
        outcome.detail = program + ": " + errnoText(failed);
        return outcome;
    }
    // Counted on the steady clock, so a change of the system's time neither shortens nor lengthens
    // the limit. It starts once the spawn has returned.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limit));
    Clock::time_point killAt{};
    bool terminated = false, killed = false;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        siginfo_t info{};
        // WNOWAIT leaves the checker a zombie, which holds its group's id until the group is killed below.
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
        const auto now = Clock::now();
        if (!terminated && now >= deadline) {
            // A negative id addresses the whole group, so the checker's own children are told to
            // stop as well. They have the grace period to do so before SIGKILL follows.
            kill(-pid, SIGTERM);
            terminated = true;
            killAt = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(grace));
        } else if (terminated && !killed && now >= killAt) {
            kill(-pid, SIGKILL);
            killed = true;
        }
        auto next = terminated ? (killed ? now + pause : killAt) : deadline;
        // The waits grow from 1 ms through 2, 4, 8 and 16 up to 20 ms, so a short check is noticed
        // quickly and a long one costs little. A wait is cut short to end at the limit or at the
        // time for SIGKILL, and is never negative.
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, std::max<Clock::duration>(next - now, {})));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    int status = 0;
    {
        std::lock_guard<std::mutex> hold(runningMutex);
        kill(-pid, SIGKILL);  // what the checker left running in its group
        // Taken out before waitpid releases the id, and under the same lock. Otherwise
        // killRunningChecks could signal a group that had meanwhile been given this id. The
        // checker has already ended here, so waitpid does not hold the lock for long.
        running.erase(pid);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // Asked first: once the limit has passed, the check is a timeout however the checker then
    // ended, even with exit status 0. The signal is 0 if it left by itself.
    if (terminated) {
        outcome.end = CheckEnd::TimedOut;
        outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    } else if (WIFEXITED(status)) {
        outcome.end = CheckEnd::Exited;
        outcome.exitStatus = WEXITSTATUS(status);
    } else {
        outcome.end = CheckEnd::Signalled;
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

void killRunningChecks() {
    // The lock waits for a spawn in progress to be registered and keeps ids from being released
    // during the loop. The entries stay in the set; each runChecker takes out its own when it sees
    // its checker end.
    std::lock_guard<std::mutex> hold(runningMutex);
    for (const pid_t pid : running) kill(-pid, SIGKILL);
}

bool checkProofs(const Report& report, const CheckSettings& settings, CheckOutcomes& outcomes,
                 std::vector<std::string>& warnings, std::string& error) {
    struct Job {
        // Points into outcomes, which is why both levels of that vector get their full size before
        // a job is made and are not resized afterwards. Each job has its own element, so workers
        // write their results without a lock.
        CheckOutcome* outcome;
        std::string formula, proof, kept, record, where;
    };
    std::vector<Job> jobs;
    std::vector<std::string> noProof, noFormula;
    // One slot per run, in the report's order. A slot stays empty for a run that is not UNSAT;
    // each UNSAT run gets an outcome below, whether or not it can be checked.
    outcomes.assign(report.campaigns.size(), {});
    std::error_code failure;
    for (std::size_t c = 0; c < report.campaigns.size(); ++c) {
        const Campaign& campaign = report.campaigns[c];
        outcomes[c].resize(campaign.runs.size());
        // A campaign of logs that is not a folder on disk is treated as an archive below. Its runs
        // are marked Unsupported and named in one warning for the whole campaign, not one for each
        // run.
        const bool logs = campaign.kind == CampaignKind::Logs && fs::is_directory(campaign.directory, failure);
        std::size_t unsupported = 0;
        for (std::size_t r = 0; r < campaign.runs.size(); ++r) {
            const Run& run = campaign.runs[r];
            if (run.status != Status::Unsat) continue;
            CheckOutcome& outcome = outcomes[c][r].emplace();
            const std::string where = campaign.label + ": " + run.log.str();
            if (!logs) {
                outcome.end = CheckEnd::Unsupported;
                outcome.detail = campaign.kind == CampaignKind::Logs
                                     ? "proofs inside an archive are not checked: extract it to check them"
                                     : "a table's runs have no proofs beside them";
                ++unsupported;
                continue;
            }
            const auto formula = report.formulas.find(run.instance.str());
            if (formula == report.formulas.end()) {
                outcome.end = CheckEnd::NoFormula;
                noFormula.push_back(where);
                continue;
            }
            const std::string logPath = campaign.directory + "/" + run.log.str();
            const std::size_t slash = logPath.rfind('/');
            const std::string proof = findProof(logPath.substr(0, slash),
                                                instanceName(std::string_view(logPath).substr(slash + 1)),
                                                settings.proofName);
            if (proof.empty()) {
                outcome.end = CheckEnd::NoProof;
                noProof.push_back(where);
                continue;
            }
            outcome.proof = proof;
            outcome.output = "proofs/" + keptName(campaign.label, run.log.view()) + ".check";
            // Absolute paths make the record independent of the folder the program was started in,
            // so the same check is recognised when a later report is made from elsewhere.
            Job job{&outcome, fs::absolute(formula->second, failure).string(), fs::absolute(proof, failure).string(),
                    settings.folder + "/" + outcome.output, {}, where};
            job.record = recordOf(settings, job.formula, job.proof);
            fs::create_directories(fs::path(job.kept).parent_path(), failure);
            if (failure) {
                error = "cannot make " + fs::path(job.kept).parent_path().string() + ": " + failure.message();
                return false;
            }
            // Reuse needs both files of the earlier check: the .end record that says it matches,
            // and the output, which checkedProof still has to read.
            if (!settings.recheck && !settings.earlier.empty()) {
                const std::string earlier = settings.earlier + "/" + outcome.output;
                if (const auto done = reusable(earlier + ".end", job.record, settings.limit);
                    done && regularFile(earlier)) {
                    if (!carryOver(earlier, job.kept) || !carryOver(earlier + ".end", job.kept + ".end")) {
                        error = "cannot copy " + earlier + " into the report";
                        return false;
                    }
                    // The assignment that follows overwrites the whole outcome, and the one read
                    // from the record has no output name or proof, so both are put back
                    // afterwards.
                    const std::string output = outcome.output;
                    outcome = *done;
                    outcome.output = output;
                    outcome.proof = proof;
                    outcome.reused = true;
                    continue;
                }
            }
            jobs.push_back(std::move(job));
        }
        if (unsupported > 0)
            warnings.push_back("campaign " + campaign.label + (campaign.kind == CampaignKind::Logs ? " is an archive" : " is a table") +
                               ": the proofs of its " + std::to_string(unsupported) +
                               (unsupported == 1 ? " UNSAT run are" : " UNSAT runs are") + " not checked (" +
                               (campaign.kind == CampaignKind::Logs ? "proofs inside archives are not read; extract it to check them)"
                                                                    : "a table has no proofs beside its runs)"));
    }

    const std::string unpacked = settings.folder + "/.unpacked";
    std::atomic<std::size_t> next{0};
    std::atomic<bool> unwritten{false};
    std::mutex errorMutex;
    const auto work = [&] {
        // Each worker takes the next index that is still free, so every job is done once and a
        // slow proof holds up only its own thread. A worker ends when the index it draws lies
        // beyond the last job.
        for (std::size_t j; (j = next.fetch_add(1)) < jobs.size();) {
            Job& job = jobs[j];
            // A compressed formula or proof is given to the checker unpacked, in a folder of this check's.
            const std::string scratch = unpacked + "/" + std::to_string(j);
            bool ready = true, made = false;
            std::string why;
            const auto plain = [&](const std::string& path, const char* slot) {
                const auto suffix = compressionOf(path);
                // A file that is not compressed is used where it lies. After a failure with the
                // formula, the proof is not unpacked any more, and why keeps the first reason.
                if (!ready || !suffix) return path;
                const std::string folder = scratch + "/" + slot;
                std::error_code failed;
                fs::create_directories(folder, failed);
                made = true;
                if (failed) {
                    why = "cannot make " + folder + ": " + failed.message();
                    ready = false;
                    return path;
                }
                const std::string name = fs::path(path).filename().string();
                const std::string out = folder + "/" + name.substr(0, name.size() - suffix->size());
                ready = unpack(path, out, why);
                return out;
            };
            const std::string formula = plain(job.formula, "formula");
            const std::string proof = plain(job.proof, "proof");
            CheckOutcome ended;
            if (ready) {
                ended = runChecker(settings.program, substituted(settings.words, formula, proof), job.kept,
                                   settings.limit, settings.grace);
            } else {
                ended.end = CheckEnd::NotStarted;
                ended.detail = why;
                writeWhole(job.kept, "");
            }
            if (made) {
                std::error_code gone;
                fs::remove_all(scratch, gone);
            }
            // ended is a fresh outcome that knows nothing of the report's names, so these two are
            // copied over before it replaces the job's own.
            ended.output = job.outcome->output;
            ended.proof = job.outcome->proof;
            *job.outcome = std::move(ended);
            // The record goes first, then the limit, then the end, the order in which reusable
            // reads them. It is written for a check that did not start as well, but that ending is
            // not one reusable accepts, so the next report tries again.
            if (!writeWhole(job.kept + ".end", job.record + "limit " + limitText(settings.limit) + "\n" +
                                                   endLine(*job.outcome))) {
                std::lock_guard<std::mutex> hold(errorMutex);
                // Only the first failure sets the message; the lock keeps two threads from writing
                // the string together. The other jobs still run to their end.
                if (!unwritten.exchange(true)) error = "cannot write " + job.kept + ".end";
            }
        }
    };
    std::vector<std::thread> threads;
    // With 8 jobs allowed and 3 proofs, 3 threads work. A setting of 0 counts as 1. The calling
    // thread is one of them, so the loop below starts at 1.
    const std::size_t wanted = std::min<std::size_t>(std::max(settings.jobs, 1u), jobs.size());
    for (std::size_t t = 1; t < wanted; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the threads the system gives, down to this one alone
        }
    }
    // The calling thread works too, so all jobs get done even if no further thread could be
    // started.
    work();
    for (std::thread& thread : threads) thread.join();
    fs::remove_all(unpacked, failure);
    if (unwritten) return false;

    // Done after all threads have joined and in the order of the jobs, so the warnings come out
    // the same however the work was shared. Checks carried over from an earlier report are not
    // among the jobs and give no warning here.
    for (const Job& job : jobs)
        if (job.outcome->end == CheckEnd::NotStarted)
            warnings.push_back("the proof check of " + job.where + " could not start: " + job.outcome->detail);
        else if (job.outcome->end == CheckEnd::TimedOut)
            warnings.push_back("the proof check of " + job.where + " passed --proof-limit " + limitText(settings.limit) +
                               " s and was killed");
    for (std::string& line : fewNamed(std::move(noFormula), "UNSAT run without a formula", "UNSAT runs without a formula",
                                      "no proof of theirs checked"))
        warnings.push_back(line.starts_with("\u2026") ? line : line + ": no formula under --cnf, no proof checked");
    const std::string named = settings.proofName.empty() ? "{name}.drat, .lrat, .frat, .pbp, .rup or .proof"
                                                         : settings.proofName;
    for (std::string& line :
         fewNamed(std::move(noProof), "UNSAT run without a proof", "UNSAT runs without a proof", named.c_str()))
        warnings.push_back(line.starts_with("\u2026") ? line
                                                       : line + ": no proof beside the log (" + named + ", compressed or not)");
    return true;
}

std::optional<ProofFact> checkedProof(const CheckOutcome& outcome, const std::string& folder, std::string& error) {
    // A timeout is settled without opening the output: whatever the checker had printed before it
    // was stopped does not count.
    if (outcome.end == CheckEnd::TimedOut) return killedPastLimit();
    // No check took place, so there is no fact, and error is left alone. An output that cannot be
    // read also gives no fact, but through readCheckerFile, which is handed error to explain it.
    if (!outcome.ran() || outcome.output.empty()) return std::nullopt;
    ProofFacts facts;
    if (!readCheckerFile(folder + "/" + outcome.output, facts, error)) return std::nullopt;
    return facts.fact;
}
