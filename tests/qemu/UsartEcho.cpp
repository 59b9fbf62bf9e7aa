// Runs the echo firmware on QEMU's STM32F100 board and feeds its USART1 bursts
// of bytes, each burst written at once so that the next byte is already
// waiting while the driver is still busy sending the last one. Every burst
// must come back whole and in order.
//
//   qemu_usart_echo --qemu PROGRAM --firmware ELF [--greeting TEXT] [--greeting2 TEXT]
//                   [--greeting3 TEXT] [--rounds N] [--burst B] [--round-timeout-ms T]
//                   [--limit-s S] [--expect-loss]
//   qemu_usart_echo [--greeting TEXT] [--rounds N] ... --terminal COMMAND [ARG...]
//
// --terminal: COMMAND (`cmake --build DIR --target qemu`, say) runs on a
// terminal of its own, as a user types it, and whatever it puts on that
// terminal is the console. What comes before the greeting (the build's own
// lines) is skipped; the greeting is expected as the terminal shows it (its
// \n as \r\n); the bursts are printable text, as pasted; after the rounds a
// Ctrl+C must end the command within 5 s.
//
// --greeting: the firmware speaks first. TEXT (with \r, \n and \\ written
// as such) must arrive byte for byte and nothing after it; then the rounds
// start at once, since a firmware that has greeted has its receiver on. QEMU
// then waits for the runner on the socket before it starts the firmware, so
// that no byte of the greeting goes out before anyone listens.
// --greeting2, --greeting3: USART2 and USART3 go on sockets of their own too,
// and each must say its TEXT as USART1 says its own (after it, in the order
// the firmware greets), and nothing more while the rounds run on USART1.
// --limit-s bounds the whole run (50 s unless given); the rounds stop up to
// 5 s before it, and past it QEMU is killed whatever it is doing.
// --expect-loss turns the verdict round: the run passes once a byte is lost
// (and stops there), and fails if every round came back whole.
//
// QEMU gets a private directory for its socket and log, so runs in parallel do
// not meet, and it is killed on every way out: normal end, failure, a signal,
// the time limit, and (through PR_SET_PDEATHSIG) this program's own death.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

volatile sig_atomic_t g_qemuPid = 0;
// In --terminal mode the pid leads a process group (the build tool and QEMU
// under it), which is killed whole.
volatile sig_atomic_t g_killGroup = 0;

// The work directory's paths as plain buffers, so that the signal handler can
// remove them too.
char g_workDir[128];
char g_socketPaths[3][160]; // USART1, USART2, USART3
char g_logPath[160];

void KillQemu() {
    const pid_t pid = g_qemuPid;
    if (pid > 0) {
        kill(g_killGroup ? -pid : pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        g_qemuPid = 0;
    }
}

void RemoveWorkDir() {
    if (g_workDir[0] == '\0')
        return;
    for (char* socket : g_socketPaths)
        if (socket[0] != '\0')
            unlink(socket);
    unlink(g_logPath);
    rmdir(g_workDir);
    g_workDir[0] = '\0';
}

void OnSignal(int sig) {
    const pid_t pid = g_qemuPid;
    if (pid > 0) {
        kill(g_killGroup ? -pid : pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    RemoveWorkDir();
    const char* text = sig == SIGALRM ? "qemu_usart_echo: time limit reached, QEMU killed\n"
                                      : "qemu_usart_echo: stopped by a signal, QEMU killed\n";
    ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
    _exit(3);
}

struct Options {
    std::string qemu;
    std::string firmware;
    std::string greeting;     // empty: the firmware is silent until it hears a byte
    std::string greetings[2]; // USART2's and USART3's; empty: that USART is not listened to
    int rounds = 3000;
    int burst = 8;
    int roundTimeoutMs = 1000;
    int limitS = 50;
    bool expectLoss = false;
    std::vector<std::string> terminal; // --terminal COMMAND ARG...
};

// The temporary directory with QEMU's socket and log; removed on the way out.
struct WorkDir {
    std::string path;
    std::string socket(int usart = 1) const { return path + "/usart" + std::to_string(usart); }
    std::string log() const { return path + "/qemu.log"; }
    ~WorkDir() { RemoveWorkDir(); }
};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char cell[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(cell, sizeof cell, "%02x ", b);
        text += cell;
    }
    if (!text.empty())
        text.pop_back();
    return text.empty() ? "(nothing)" : text;
}

std::string ReadLog(const WorkDir& dir) {
    std::ifstream in(dir.log());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ParseInt(const char* text, int min, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < min || value > 1000000)
        return false;
    out = static_cast<int>(value);
    return true;
}

// A text typed on a command line with \r, \n and \\ (a backslash and a
// letter) as the bytes it stands for; false for a backslash before anything
// else.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            return false;
        }
    }
    return !out.empty();
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--expect-loss")
            o.expectLoss = true;
        else if (arg == "--terminal" && hasValue) {
            o.terminal.assign(argv + i + 1, argv + argc);
            break;
        } else if (arg == "--qemu" && hasValue)
            o.qemu = argv[++i];
        else if (arg == "--firmware" && hasValue)
            o.firmware = argv[++i];
        else if (arg == "--greeting" && hasValue && Unescape(argv[i + 1], o.greeting))
            ++i;
        else if (arg == "--greeting2" && hasValue && Unescape(argv[i + 1], o.greetings[0]))
            ++i;
        else if (arg == "--greeting3" && hasValue && Unescape(argv[i + 1], o.greetings[1]))
            ++i;
        else if (arg == "--rounds" && hasValue && ParseInt(argv[i + 1], 1, o.rounds))
            ++i;
        else if (arg == "--burst" && hasValue && ParseInt(argv[i + 1], 1, o.burst))
            ++i;
        else if (arg == "--round-timeout-ms" && hasValue && ParseInt(argv[i + 1], 1, o.roundTimeoutMs))
            ++i;
        else if (arg == "--limit-s" && hasValue && ParseInt(argv[i + 1], 1, o.limitS))
            ++i;
        else
            return false;
    }
    // On a terminal the greeting is how the runner knows the firmware runs.
    if (!o.terminal.empty())
        return !o.greeting.empty() && o.greetings[0].empty() && o.greetings[1].empty();
    // The others are listened to only once USART1 has greeted.
    if (o.greeting.empty() && (!o.greetings[0].empty() || !o.greetings[1].empty()))
        return false;
    return !o.qemu.empty() && !o.firmware.empty();
}

pid_t StartQemu(const Options& o, const WorkDir& dir) {
    // A firmware that greets would send its first bytes before the runner is
    // on the socket, and QEMU drops what nobody reads: it waits for the
    // runner then. An echo that only answers can start at once.
    const std::string chardev =
        "socket,id=usart1,path=" + dir.socket() + ",server=on,wait=" + (o.greeting.empty() ? "off" : "on");
    // The board gives its -serial options to USART1, USART2 and USART3 in
    // order: one not listened to before one that is gets null, and the rest
    // stay unconnected.
    // -monitor none keeps QEMU off the terminal it was started from.
    std::vector<std::string> args = {o.qemu,     "-M",    "stm32vldiscovery", "-nographic",
                                     "-monitor", "none",  "-kernel",          o.firmware,
                                     "-chardev", chardev, "-serial",          "chardev:usart1"};
    for (int usart = 2; usart <= 3; ++usart) {
        if (o.greetings[usart - 2].empty()) {
            if (usart == 2 && !o.greetings[1].empty())
                args.insert(args.end(), {"-serial", "null"});
            continue;
        }
        const std::string id = "usart" + std::to_string(usart);
        args.insert(args.end(),
                    {"-chardev", "socket,id=" + id + ",path=" + dir.socket(usart) + ",server=on,wait=on",
                     "-serial", "chardev:" + id});
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;

    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(126);
    const int null = open("/dev/null", O_RDONLY);
    const int log = open(dir.log().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (null < 0 || log < 0)
        _exit(126);
    dup2(null, STDIN_FILENO);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
}

// The command of --terminal on a new pseudo-terminal, in a session of its
// own whose controlling terminal it is, so that a Ctrl+C typed there reaches
// it as it would a user's. `master` is the runner's side.
pid_t StartOnTerminal(const Options& o, int& master) {
    const pid_t parent = getpid();
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(126);
    std::vector<char*> argv;
    for (const std::string& a : o.terminal)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
}

// Why QEMU is gone, or empty while it runs.
std::string QemuGone(const Options& o, const WorkDir& dir) {
    int status = 0;
    const pid_t pid = g_qemuPid;
    if (pid <= 0 || waitpid(pid, &status, WNOHANG) != pid)
        return {};
    g_qemuPid = 0;
    std::string why;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && !o.terminal.empty())
        why = o.terminal.front() + " could not be started";
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        why = o.qemu + " was not found; install the Debian package qemu-system-arm (scripts/bootstrap does)";
    else if (WIFEXITED(status))
        why = "QEMU exited with status " + std::to_string(WEXITSTATUS(status));
    else
        why = "QEMU was ended by signal " + std::to_string(WTERMSIG(status));
    const std::string log = ReadLog(dir);
    return log.empty() ? why : why + "; its output:\n" + log;
}

int Connect(const Options& o, const WorkDir& dir, std::string& error, int usart = 1) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, dir.socket(usart).c_str(), sizeof address.sun_path - 1);
    while (Clock::now() < deadline) {
        error = QemuGone(o, dir);
        if (!error.empty())
            return -1;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = std::string("socket: ") + std::strerror(errno);
            return -1;
        }
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        close(fd);
        usleep(10000);
    }
    error = "QEMU's USART" + std::to_string(usart) + " socket did not open within 10 s";
    return -1;
}

// Reads up to `want` bytes, waiting at most until `deadline`. Returns false on
// end of stream or a socket error.
bool ReadUntil(int fd, std::vector<std::uint8_t>& got, std::size_t want, Clock::time_point deadline) {
    while (got.size() < want) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return true;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return false;
        if (ready == 0)
            return true;
        std::uint8_t buffer[256];
        const std::size_t room = std::min(sizeof buffer, want - got.size());
        const ssize_t n = read(fd, buffer, room);
        if (n <= 0)
            return false;
        got.insert(got.end(), buffer, buffer + n);
    }
    return true;
}

// One write, so that the bytes arrive together (a terminal's or a socket's
// buffer takes a burst whole).
bool SendAll(int fd, const std::vector<std::uint8_t>& bytes) {
    return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// Until USART1_Init has set UE and RE the emulated USART drops what it
// receives, so the rounds start only once a probe byte has come back; the
// surplus probe echoes are drained before the first round.
bool WaitForEcho(int fd, std::string& error) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::vector<std::uint8_t> got;
    while (got.empty()) {
        if (Clock::now() >= deadline) {
            error = "the firmware echoed nothing within 10 s of start";
            return false;
        }
        if (!SendAll(fd, {0x55}) || !ReadUntil(fd, got, 1, Clock::now() + std::chrono::milliseconds(20))) {
            error = "QEMU closed USART1's socket before the first echo";
            return false;
        }
    }
    for (;;) {
        got.clear();
        if (!ReadUntil(fd, got, 256, Clock::now() + std::chrono::milliseconds(300))) {
            error = "QEMU closed USART1's socket before the first echo";
            return false;
        }
        if (got.empty())
            return true;
    }
}

// Bytes as a message shows them: CR, LF, the backslash and other control
// bytes escaped, the rest (UTF-8 included) as they are.
std::string Shown(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char cell[8];
    for (std::uint8_t b : bytes) {
        if (b == '\r')
            text += "\\r";
        else if (b == '\n')
            text += "\\n";
        else if (b == '\\')
            text += "\\\\";
        else if (b < 0x20 || b == 0x7f) {
            std::snprintf(cell, sizeof cell, "\\x%02x", b);
            text += cell;
        } else
            text += static_cast<char>(b);
    }
    return "\"" + text + "\"";
}

// The greeting, byte for byte, and nothing after it for a moment: a greeting
// sent twice or bytes of another kind are caught here. A wrong byte ends the
// wait at once (what follows it within 0.3 s is shown too); a short greeting
// is waited for up to 10 s.
bool WaitForGreeting(int fd, const std::string& greeting, std::string& error,
                     const std::string& usart = "USART1") {
    const std::vector<std::uint8_t> want(greeting.begin(), greeting.end());
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::vector<std::uint8_t> got;
    const auto asFarAsItGoes = [&] { return std::equal(got.begin(), got.end(), want.begin()); };
    while (got.size() < want.size() && asFarAsItGoes() && Clock::now() < deadline) {
        if (!ReadUntil(fd, got, want.size(),
                       std::min(deadline, Clock::now() + std::chrono::milliseconds(100)))) {
            error = "QEMU closed " + usart + "'s socket during the greeting; it had sent " + Shown(got);
            return false;
        }
    }
    if (got == want &&
        !ReadUntil(fd, got, want.size() + 256, Clock::now() + std::chrono::milliseconds(300))) {
        error = "QEMU closed " + usart + "'s socket after the greeting";
        return false;
    }
    if (got == want)
        return true;
    // What else came, to show the wrong greeting whole.
    ReadUntil(fd, got, got.size() + 256, Clock::now() + std::chrono::milliseconds(300));
    error = "the greeting on " + usart + " is not the one expected\n  expected: " + Shown(want) +
            "\n  received: " + Shown(got);
    return false;
}

// --terminal: the greeting after whatever the build printed first, as the
// terminal passes it on (its output processing turns \n into \r\n), and
// nothing after it for a moment.
bool WaitForGreetingOnTerminal(int fd, const std::string& greeting, std::string& error) {
    std::string want;
    for (char c : greeting)
        want += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    std::vector<std::uint8_t> got;
    std::size_t at = std::string::npos;
    while (Clock::now() < deadline) {
        if (!ReadUntil(fd, got, got.size() + 4096,
                       std::min(deadline, Clock::now() + std::chrono::milliseconds(100)))) {
            error = "the terminal closed before the greeting; it had shown " + Shown(got);
            return false;
        }
        at = std::string(got.begin(), got.end()).find(want);
        if (at != std::string::npos)
            break;
    }
    if (at == std::string::npos) {
        error = "no greeting on the terminal within 20 s\n  expected: " +
                Shown(std::vector<std::uint8_t>(want.begin(), want.end())) + "\n  shown: " + Shown(got);
        return false;
    }
    ReadUntil(fd, got, got.size() + 256, Clock::now() + std::chrono::milliseconds(300));
    if (got.size() != at + want.size()) {
        error = "more than the greeting on the terminal: " +
                Shown(std::vector<std::uint8_t>(got.begin() + static_cast<std::ptrdiff_t>(at), got.end()));
        return false;
    }
    return true;
}

// Bursts differ from round to round, so a byte that straggles in late from one
// round cannot pass for part of the next.
// On a terminal they are printable text, as a paste is: a control byte there
// would be a signal (Ctrl+C) or turned into another by the terminal.
std::vector<std::uint8_t> Burst(int round, int size, bool printable) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    for (int k = 0; k < size; ++k) {
        const int value = (round * size + k) * 37 + (round >> 5);
        bytes[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(printable ? ' ' + value % 95 : value);
    }
    return bytes;
}

struct Tally {
    int rounds = 0;
    long lostBytes = 0;
    int lostRounds = 0;
    int wrongRounds = 0; // every byte back, but not the ones sent
    int shown = 0;
    int silentRounds = 0; // rounds in a row that got nothing back
};

// A firmware that has stopped answering is not waited on round after round.
constexpr int kSilentRoundsToStop = 5;

int Run(const Options& o) {
    WorkDir dir;
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && *tmp ? tmp : "/tmp";
        // A unix socket path must fit sun_path (108 bytes).
        if (base.size() > 60)
            base = "/tmp";
        std::string pattern = base + "/vornesk-qemu-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "qemu_usart_echo: cannot make a directory under %s: %s\n", base.c_str(),
                         std::strerror(errno));
            return 1;
        }
        dir.path = pattern;
        for (int usart = 1; usart <= 3; ++usart)
            std::snprintf(g_socketPaths[usart - 1], sizeof g_socketPaths[0], "%s", dir.socket(usart).c_str());
        std::snprintf(g_logPath, sizeof g_logPath, "%s", dir.log().c_str());
        std::snprintf(g_workDir, sizeof g_workDir, "%s", dir.path.c_str());
    }
    if (o.terminal.empty() && access(o.firmware.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "qemu_usart_echo: no firmware at %s\n", o.firmware.c_str());
        return 1;
    }

    const auto start = Clock::now();
    int master = -1;
    const bool onTerminal = !o.terminal.empty();
    g_killGroup = onTerminal;
    const pid_t pid = onTerminal ? StartOnTerminal(o, master) : StartQemu(o, dir);
    if (pid < 0) {
        std::fprintf(stderr, "qemu_usart_echo: fork: %s\n", std::strerror(errno));
        return 1;
    }
    g_qemuPid = pid;

    std::string error;
    const int fd = onTerminal ? master : Connect(o, dir, error);
    // QEMU opens the next socket once the one before it is taken, and starts
    // the firmware once all are.
    int others[2] = {-1, -1};
    bool connected = fd >= 0;
    for (int k = 0; k < 2 && connected; ++k)
        if (!o.greetings[k].empty()) {
            others[k] = Connect(o, dir, error, k + 2);
            connected = others[k] >= 0;
        }
    bool started = connected && (onTerminal           ? WaitForGreetingOnTerminal(fd, o.greeting, error)
                                 : o.greeting.empty() ? WaitForEcho(fd, error)
                                                      : WaitForGreeting(fd, o.greeting, error));
    for (int k = 0; k < 2 && started; ++k)
        if (others[k] >= 0)
            started = WaitForGreeting(others[k], o.greetings[k], error, "USART" + std::to_string(k + 2));
    if (!started) {
        // A closed socket usually means QEMU is on its way out; its own words
        // (a firmware it cannot load, an unknown option) say more than ours.
        std::string gone = QemuGone(o, dir);
        for (int i = 0; gone.empty() && g_qemuPid > 0 && i < 20; ++i) {
            usleep(50000);
            gone = QemuGone(o, dir);
        }
        std::fprintf(stderr, "qemu_usart_echo: %s\n", (gone.empty() ? error : gone).c_str());
        for (const int open : {fd, others[0], others[1]})
            if (open >= 0)
                close(open);
        KillQemu();
        return 1;
    }
    const auto ready = Clock::now();
    if (!o.greeting.empty())
        std::printf("greeting: %zu bytes as expected\n", o.greeting.size());
    for (int k = 0; k < 2; ++k)
        if (others[k] >= 0)
            std::printf("greeting on USART%d: %zu bytes as expected\n", k + 2, o.greetings[k].size());

    // The rounds stop short of the hard limit so that a slow run still says
    // how far it got and what it lost (each lost byte costs a round time-out).
    const int limitMs = o.limitS * 1000;
    const auto budget = start + std::chrono::milliseconds(limitMs - std::min(5000, limitMs / 4));
    Tally t;
    bool broken = false;
    bool outOfTime = false;
    for (int round = 0; round < o.rounds; ++round) {
        if (Clock::now() >= budget) {
            outOfTime = true;
            break;
        }
        const std::vector<std::uint8_t> sent = Burst(round, o.burst, !o.terminal.empty());
        std::vector<std::uint8_t> got;
        if (!SendAll(fd, sent) ||
            !ReadUntil(fd, got, sent.size(), Clock::now() + std::chrono::milliseconds(o.roundTimeoutMs))) {
            broken = true;
            break;
        }
        ++t.rounds;
        t.silentRounds = got.empty() ? t.silentRounds + 1 : 0;
        if (got == sent)
            continue;
        if (got.size() < sent.size()) {
            t.lostBytes += static_cast<long>(sent.size() - got.size());
            ++t.lostRounds;
        } else {
            ++t.wrongRounds;
        }
        if (t.shown < 5) {
            ++t.shown;
            std::printf("round %d: sent %s, got %s\n", round, Hex(sent).c_str(), Hex(got).c_str());
        }
        if (o.expectLoss && t.lostBytes > 0)
            break;
        if (t.silentRounds == kSilentRoundsToStop)
            break;
    }
    // Ctrl+C on the terminal is how the user leaves: it must end QEMU and
    // the build tool that started it.
    bool interrupted = false;
    if (onTerminal && !broken && t.lostBytes == 0 && g_qemuPid > 0 && SendAll(fd, {0x03})) {
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (!interrupted && Clock::now() < until) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                g_qemuPid = 0;
                interrupted = true;
            } else
                usleep(20000);
        }
    }
    // The echo is the console's alone: the other links stay silent after their greetings.
    std::string chatter;
    for (int k = 0; k < 2; ++k) {
        if (others[k] < 0)
            continue;
        std::vector<std::uint8_t> more;
        ReadUntil(others[k], more, 256, Clock::now() + std::chrono::milliseconds(100));
        if (!more.empty())
            chatter += "USART" + std::to_string(k + 2) + " sent " + Shown(more) + " after its greeting; ";
        close(others[k]);
    }
    close(fd);
    const std::string gone = onTerminal ? std::string() : QemuGone(o, dir);
    KillQemu();
    const auto end = Clock::now();

    std::printf("%s echo on qemu-system-arm -M stm32vldiscovery: %d of %d rounds of %d bytes, "
                "%ld bytes lost (in %d rounds), %d rounds came back with other bytes; "
                "start %.2f s, rounds %.2f s\n",
                onTerminal ? "Terminal" : "USART1", t.rounds, o.rounds, o.burst, t.lostBytes, t.lostRounds,
                t.wrongRounds, Seconds(ready - start), Seconds(end - ready));
    if (broken) {
        std::fprintf(stderr, "qemu_usart_echo: the socket to USART1 broke in round %d%s%s\n", t.rounds,
                     gone.empty() ? "" : ": ", gone.c_str());
        return 1;
    }
    if (o.expectLoss && t.lostBytes > 0) {
        std::printf("lost a byte in round %d, as expected\n", t.rounds - 1);
        return 0;
    }
    bool passed = true;
    if (!chatter.empty()) {
        std::fprintf(stderr, "qemu_usart_echo: %s\n", chatter.c_str());
        passed = false;
    }
    if (onTerminal && !interrupted) {
        std::fprintf(stderr, "qemu_usart_echo: Ctrl+C on the terminal did not end %s within 5 s\n",
                     o.terminal.front().c_str());
        passed = false;
    } else if (onTerminal) {
        std::printf("Ctrl+C ended %s\n", o.terminal.front().c_str());
    }
    if (outOfTime) {
        std::fprintf(stderr, "qemu_usart_echo: stopped after %d of %d rounds, near the %d s limit\n",
                     t.rounds, o.rounds, o.limitS);
        passed = false;
    }
    if (o.expectLoss) {
        std::fprintf(stderr, "qemu_usart_echo: expected a lost byte, but all %d rounds came back whole\n",
                     t.rounds);
        passed = false;
    } else if (t.silentRounds == kSilentRoundsToStop) {
        std::fprintf(stderr,
                     "qemu_usart_echo: no echo in %d rounds in a row: the firmware stopped answering\n",
                     kSilentRoundsToStop);
        passed = false;
    } else if (t.lostBytes > 0 || t.wrongRounds > 0) {
        std::fprintf(stderr, "qemu_usart_echo: the echo did not give back every burst as sent\n");
        passed = false;
    }
    return passed ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(
            stderr,
            "usage: qemu_usart_echo --qemu PROGRAM --firmware ELF [--greeting TEXT] [--greeting2 TEXT]\n"
            "                       [--greeting3 TEXT] [--rounds N] [--burst B] [--round-timeout-ms T]\n"
            "                       [--limit-s S] [--expect-loss]\n"
            "       qemu_usart_echo --greeting TEXT [--rounds N] ... --terminal COMMAND [ARG...]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A peer that went away shows as a failed write, not as the end of the runner.
    signal(SIGPIPE, SIG_IGN);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGALRM})
        signal(sig, OnSignal);
    alarm(static_cast<unsigned>(o.limitS));
    const int result = Run(o);
    KillQemu();
    return result;
}
