// Start-up of the host program to the module's first shown form (vantorhost --quit-when-shown on
// its demo database, offscreen), side by side with a minimal Qt program that shows one window of
// 8 labels (bench_reference_window). Both are started as processes and timed to their end.
#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path Beside(const char* program) {
    return fs::read_symlink("/proc/self/exe").parent_path() / program;
}

// Runs the program to its end, its output discarded; raises unless it ends with 0.
void Run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failed != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        throw std::runtime_error("cannot run " + arguments.front());
}

void BM_HostStartup(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::vector<std::string> host{Beside("vantorhost").string(), "--quit-when-shown"};
    const std::vector<std::string> reference{Beside("bench_reference_window").string()};
    // The first run seeds the demo database beside the host; it is not measured.
    Run(host);
    kovi::bench::SideBySide sides;
    for (auto _ : state) {
        sides.Reference([&] { Run(reference); });
        sides.Ours(state, [&] { Run(host); });
    }
    sides.Report(state, 1.2);
}
BENCHMARK(BM_HostStartup)->UseManualTime()->MinTime(3)->Unit(benchmark::kMillisecond);

} // namespace
