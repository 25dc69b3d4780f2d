// win32_program.h: runs a Win32 program of this layer as a child process on the test's private
// X server, reads the lines it reports on stdout, sends it commands through its command file and
// finds its X window by _NET_WM_PID. The child dies with the test process; Stop ends it by pid.
// Limits: one reader per child; lines longer than the read buffer are split.
#pragma once

#include "x11_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace x11test {

class ChildProgram {
  public:
    ChildProgram() = default;
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    ~ChildProgram() { Stop(); }

    // Starts argv (argv[0] a path) in `directory` (empty: the current one), its stdout read
    // by this object, its stderr inherited or written to `errorPath`, on the X11 backend of
    // $DISPLAY.
    bool Start(const std::vector<std::string>& argv, const std::string& directory = "",
               const std::string& errorPath = "") {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            if (!errorPath.empty()) {
                int error = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (error < 0) _exit(125);
                dup2(error, 2);
                close(error);
            }
            setenv("VITRANE2_BACKEND", "x11", 1);
            if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(fds[1]);
        out_ = fds[0];
        return true;
    }

    pid_t pid() const { return pid_; }

    // Waits for a line that starts with `prefix`; the whole line, or "" at the timeout or the
    // end of the output. Lines before it are kept in seen().
    std::string WaitForLine(const std::string& prefix, int timeoutMs = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            while (next_ < lines_.size()) {
                const std::string& line = lines_[next_++];
                if (line.compare(0, prefix.size(), prefix) == 0) return line;
            }
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            end - std::chrono::steady_clock::now())
                                            .count());
            if (left <= 0 || !ReadSome(left)) return "";
        }
    }

    const std::vector<std::string>& seen() const { return lines_; }

    // Waits for the child's end; its exit status, or -1 when it was killed or did not end.
    int WaitForExit(int timeoutMs) {
        if (pid_ <= 0) return status_;
        bool ended = XServer::WaitFor(
            [&] {
                int status = 0;
                if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return true;
            },
            timeoutMs);
        if (ended) pid_ = -1;
        return ended ? status_ : -1;
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        if (out_ >= 0) close(out_);
        out_ = -1;
    }

  private:
    // Reads what is there within `timeoutMs`; false at the end of the output or the timeout.
    bool ReadSome(int timeoutMs) {
        if (out_ < 0) return false;
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        char buffer[4096];
        ssize_t got = read(out_, buffer, sizeof buffer);
        if (got <= 0) return false;
        partial_.append(buffer, static_cast<size_t>(got));
        for (size_t newline; (newline = partial_.find('\n')) != std::string::npos;) {
            lines_.push_back(partial_.substr(0, newline));
            partial_.erase(0, newline + 1);
        }
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    size_t next_ = 0;
};

// While it lives, X errors of this connection are ignored: windows of other clients (a
// manager's frames, probes) can vanish between a query of the tree and a query of the window.
class IgnoreXErrors {
  public:
    explicit IgnoreXErrors(Display* display) : display_(display) {
        XSync(display_, False);
        previous_ = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~IgnoreXErrors() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    IgnoreXErrors(const IgnoreXErrors&) = delete;
    IgnoreXErrors& operator=(const IgnoreXErrors&) = delete;

  private:
    Display* display_;
    XErrorHandler previous_;
};

// The window of `pid` that carries _NET_WM_PID (the client window, below a manager's frame),
// or 0.
inline Window WindowOfProcess(const XServer& server, pid_t pid) {
    IgnoreXErrors ignore(server.display());
    const Atom pidAtom = server.AtomOf("_NET_WM_PID");
    return server.FindWindow([&](Window window) {
        std::vector<unsigned long> owner = server.Property(window, pidAtom, XA_CARDINAL);
        return !owner.empty() && owner[0] == static_cast<unsigned long>(pid);
    });
}

inline bool HasNetWmState(const XServer& server, Window window, const char* state) {
    Atom wanted = server.AtomOf(state);
    for (unsigned long atom : server.Property(window, server.AtomOf("_NET_WM_STATE"), XA_ATOM)) {
        if (atom == wanted) return true;
    }
    return false;
}

inline Window FocusedWindow(const XServer& server) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(server.display(), &focus, &revert);
    return focus;
}

// Size of a window as the server has it.
inline ScreenPoint SizeOf(const XServer& server, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(server.display(), window, &attributes);
    return ScreenPoint{attributes.width, attributes.height};
}

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a program's stderr file at `path` that report an X error, each with its line feed.
inline std::string XErrorLines(const std::string& path) {
    std::istringstream text(ReadWholeFile(path));
    std::string found;
    for (std::string line; std::getline(text, line);) {
        if (line.find("X error") != std::string::npos) found += line + "\n";
    }
    return found;
}

// A fresh temporary folder, removed with what it holds when this object goes.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = std::string(P_tmpdir) + "/vitrane2-e2e-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data())) path_ = name.data();
    }
    ~TempFolder() {
        if (!path_.empty()) Run({"rm", "-rf", "--", path_});
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

} // namespace x11test
