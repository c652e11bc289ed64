// A program of the suite run under strace: its system calls traced into a
// file, or a signal or a failure injected at one of them, with drive C set and
// the answers as its input.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tracedrun {

inline constexpr const char* STRACE = "/usr/bin/strace";

struct TracedRun {
    bool ran = false;   // strace could trace the program
    int status = -1;    // exit status of strace, or 128 + signal
    std::string trace;  // what strace wrote (its -o file)
    std::string output;  // the program's standard output
};

// Runs strace with the options, then the program, on drive C with the
// answers as standard input.
inline TracedRun run_traced(const std::string& program, const std::vector<std::string>& options,
                            const std::string& drive_c, const std::string& answers) {
    TracedRun r;
    if (::access(STRACE, X_OK) != 0) return r;
    const std::string in_path = drive_c + "/answers.txt";
    const std::string trace_path = drive_c + "/trace.txt";
    const std::string out_path = drive_c + "/output.txt";
    std::ofstream(in_path, std::ios::binary) << answers;
    std::vector<std::string> args{STRACE, "-o", trace_path};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(program);
    const pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        const int in = open(in_path.c_str(), O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || null < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(null, 2) < 0) _exit(126);
        setenv("KAVRO_DRIVE_C", drive_c.c_str(), 1);
        // The leak checker stops the program's threads through the same
        // tracing facility as strace, which a traced program cannot use: in
        // a sanitizer build it would end every traced run with an abort.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(STRACE, argv.data());
        _exit(127);
    }
    int st = 0;
    while (waitpid(pid, &st, 0) < 0) {
    }
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
    const auto contents = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::remove(path.c_str());
        return text.str();
    };
    r.trace = contents(trace_path);
    r.output = contents(out_path);
    // A system that does not let strace follow the program leaves no word of
    // the program's end.
    r.ran = r.trace.find("+++ exited with") != std::string::npos || r.trace.find("+++ killed by") != std::string::npos;
    return r;
}

}  // namespace tracedrun
