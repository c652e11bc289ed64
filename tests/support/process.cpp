/*
 * Starts a test program as a child process joined to the test by two pipes, with $KAVRO_DRIVE_C
 * set, an optional working directory and an optional file-size limit. spawn forks, wires the pipes
 * to the child's standard input and output, and hands the parent's ends back. run_program writes
 * all input, closes standard input, reads to end of output and then reaps the child.
 * RunningProgram keeps both ends open so a test can alternate wait_for_output and send, and finish
 * then runs the same closing sequence. SIGPIPE is ignored, so a write to a child that has gone
 * fails with an error instead of ending the test.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace testsupport {

namespace {

// Returns the child's pid and sets in_fd to the write end of its standard input and out_fd to the
// read end of its standard output. The child ends with status 126 when chdir or setrlimit fails
// and with 127 when exec fails.
pid_t spawn(const std::string& path, const std::string& drive_c, const std::string& cwd, int& in_fd, int& out_fd,
            unsigned long long file_size_limit = 0) {
    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        // The child closes all four originals, including the write end of its own input pipe;
        // otherwise it would never see end of input when the parent closes in_fd.
        close(in_pipe[0]);
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(out_pipe[1]);
        setenv("KAVRO_DRIVE_C", drive_c.c_str(), 1);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        if (file_size_limit != 0) {
            // Soft and hard limits are equal, so the program cannot raise the limit again.
            const rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent drops the child's ends; while out_pipe[1] stayed open here, reading the output
    // would never reach end of file.
    close(in_pipe[0]);
    close(out_pipe[1]);
    in_fd = in_pipe[1];
    out_fd = out_pipe[0];
    return pid;
}

int wait_status(pid_t pid) {
    int st = 0;
    while (waitpid(pid, &st, 0) < 0) {
    }
    if (WIFEXITED(st)) return WEXITSTATUS(st);
    // A child killed by a signal maps to 128 plus its number, e.g. SIGKILL (9) gives 137.
    if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
    return -1;
}

void write_all(int fd, const std::string& s) {
    std::size_t off = 0;
    while (off < s.size()) {
        const ssize_t n = write(fd, s.data() + off, s.size() - off);
        // Stops at the first failed or empty write, e.g. EPIPE once the child has closed its
        // input; the rest of the text is dropped without notice.
        if (n <= 0) break;
        off += static_cast<std::size_t>(n);
    }
}

// Reads until end of file, that is, until every holder of the pipe's write end has closed it or
// exited.
std::string read_rest(int fd) {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
}

}  // namespace

ProcessResult run_program(const std::string& path, const std::string& drive_c, const std::string& input,
                          const std::string& cwd, unsigned long long file_size_limit) {
    signal(SIGPIPE, SIG_IGN);
    int in_fd, out_fd;
    const pid_t pid = spawn(path, drive_c, cwd, in_fd, out_fd, file_size_limit);
    write_all(in_fd, input);
    // Closing standard input after writing lets the program see end of input before its output is
    // collected.
    close(in_fd);
    std::string out = read_rest(out_fd);
    close(out_fd);
    return {wait_status(pid), out};
}

RunningProgram::RunningProgram(const std::string& path, const std::string& drive_c) {
    signal(SIGPIPE, SIG_IGN);
    pid_ = spawn(path, drive_c, "", in_fd_, out_fd_);
}

// A program not yet finished is killed and reaped so that no zombie remains; finish sets pid_ and
// both descriptors to -1, so this step is skipped after it.
RunningProgram::~RunningProgram() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        wait_status(pid_);
    }
    if (in_fd_ >= 0) close(in_fd_);
    if (out_fd_ >= 0) close(out_fd_);
}

// output_ keeps everything read so far, so text that appeared in an earlier call matches at once.
// Returns false on end of output or on a read error.
bool RunningProgram::wait_for_output(const std::string& text) {
    char buf[4096];
    while (output_.find(text) == std::string::npos) {
        const ssize_t n = read(out_fd_, buf, sizeof buf);
        if (n <= 0) return false;
        output_.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

void RunningProgram::send(const std::string& input) { write_all(in_fd_, input); }

ProcessResult RunningProgram::finish(const std::string& input) {
    write_all(in_fd_, input);
    close(in_fd_);
    // Resetting each handle as soon as it is closed keeps the destructor from closing or killing
    // the same resource again.
    in_fd_ = -1;
    output_ += read_rest(out_fd_);
    close(out_fd_);
    out_fd_ = -1;
    const int st = wait_status(pid_);
    pid_ = -1;
    return {st, output_};
}

}  // namespace testsupport
