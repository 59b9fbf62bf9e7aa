// The `vornesk` program. The command line needs the core only, so this
// program links nothing of Qt and starts in a few milliseconds in a build or
// CI; for the window it hands over to `vornesk-window` beside it.

#include "base/SafeFiles.h"
#include "project/CommandLine.h"
#include "text/MessageText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <unistd.h>

namespace {

// Standard output written with write(2), so that a failed write (a full disk,
// /dev/full, a closed descriptor) is known with its cause: what the program
// prints is its answer, and an answer that never arrived is a failure, as it
// is for cat.
class StandardOutput : public std::streambuf {
public:
    StandardOutput() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

    // The cause of the first failed write, 0 while every write succeeded.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (!drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain() {
        const char* at = pbase();
        while (error_ == 0 && at < pptr()) {
            const ssize_t wrote = ::write(STDOUT_FILENO, at, static_cast<std::size_t>(pptr() - at));
            if (wrote > 0)
                at += wrote;
            else if (wrote < 0 && errno != EINTR)
                error_ = errno;
        }
        // What could not be written is dropped: the run fails anyway.
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return error_ == 0;
    }

    std::array<char, 64 * 1024> buffer_{};
    int error_ = 0;
};

// The window program installed or built next to this one.
std::filesystem::path WindowProgram(const char* argv0) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        self = argv0;
    return self.parent_path() / "vornesk-window";
}

// Whether Qt has a screen to open the window on: an X or Wayland display, or
// a platform named in QT_QPA_PLATFORM or with -platform (--platform).
bool ScreenNamed(const std::vector<std::string>& args) {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return true;
    }
    return std::any_of(args.begin(), args.end(),
                       [](const std::string& arg) { return arg == "-platform" || arg == "--platform"; });
}

} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    StandardOutput standardOutput;
    std::ostream out(&standardOutput);
    // Nothing the command line meets is meant to throw; should something
    // still do (memory running out), it ends with a message and the exit code
    // of a failure, never with an abort and a core dump.
    try {
        if (const std::optional<int> exitCode = vornesk::project::RunCommandLine(args, out, std::cerr)) {
            out.flush();
            const int failed = standardOutput.error() != 0                     ? standardOutput.error()
                               : ::close(STDOUT_FILENO) != 0 && errno != EBADF ? errno
                                                                               : 0;
            if (failed != 0) {
                std::cerr << "vornesk: не удалось вывести ответ в стандартный вывод: "
                          << vornesk::files::SystemErrorText(failed) << "\n";
                return vornesk::project::kExitBadInput;
            }
            return *exitCode;
        }
    } catch (const std::bad_alloc&) {
        std::cerr << "vornesk: не хватило памяти\n";
        return vornesk::project::kExitBadInput;
    } catch (const std::exception& error) {
        std::cerr << "vornesk: внутренняя ошибка: " << vornesk::text::Shown(error.what(), 200) << "\n";
        return vornesk::project::kExitBadInput;
    }

    // Without a screen Qt would stop with its own message, in English.
    if (!ScreenNamed(args)) {
        std::cerr << "vornesk: окну нужен экран, а DISPLAY и WAYLAND_DISPLAY пусты.\n"
                     "Без экрана работают команды (vornesk --help); окно на машине без экрана "
                     "открывает xvfb-run -a vornesk.\n";
        return vornesk::project::kExitBadInput;
    }
    const std::string window = WindowProgram(argv[0]).string();
    argv[0] = const_cast<char*>(window.c_str());
    ::execv(window.c_str(), argv);
    std::cerr << "vornesk: не удалось запустить окно " << vornesk::text::ShownPath(window) << ": "
              << vornesk::files::SystemErrorText(errno) << "\n";
    return vornesk::project::kExitBadInput;
}
