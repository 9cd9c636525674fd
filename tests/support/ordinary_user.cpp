#include "support/ordinary_user.h"

#ifdef _WIN32

namespace tandorel::test {

// A second user inside one test process is a Unix thing: the tests that need one are
// left out of the Windows run by name, and this says why if one is run anyway.
std::string runAsOrdinaryUser(const std::filesystem::path&, const std::function<std::string()>&) {
    return "Windows cannot switch the test process to another user";
}

}  // namespace tandorel::test

#else

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

namespace tandorel::test {

namespace fs = std::filesystem;

namespace {

// The user and group "nobody" on Debian.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

void writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string giveAway(const fs::path& dir) {
    if (::chown(dir.c_str(), kNobody, kNoGroup) != 0)
        return "cannot hand " + dir.string() + " to nobody";
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (::lchown(it->path().c_str(), kNobody, kNoGroup) != 0)
            return "cannot hand " + it->path().string() + " to nobody";
    return ec ? "cannot list " + dir.string() + ": " + ec.message() : "";
}

std::string runChild(const std::function<std::string()>& body) {
    if (::geteuid() == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0)
            return "cannot switch to the user nobody";
        if (::geteuid() == 0) return "still root after switching users";
    }
    try {
        return body();
    } catch (const std::exception& e) {
        return std::string("exception: ") + e.what();
    }
}

}  // namespace

std::string runAsOrdinaryUser(const fs::path& workDir, const std::function<std::string()>& body) {
    if (::geteuid() == 0) {
        std::string why = giveAway(workDir);
        if (!why.empty()) return why;
    }
    int fds[2];
    if (::pipe(fds) != 0) return "cannot create a pipe";
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return "cannot fork";
    }
    if (pid == 0) {
        ::close(fds[0]);
        writeAll(fds[1], runChild(body));
        ::close(fds[1]);
        // No exit handlers or static destructors: they belong to the parent's test run.
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return "lost the child process";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child ended abnormally (status " + std::to_string(status) + ")" +
               (out.empty() ? "" : ": " + out);
    return out;
}

}  // namespace tandorel::test

#endif  // _WIN32
