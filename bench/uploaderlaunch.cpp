// The uploader program started afresh until its window is mapped on an X
// display, against a bare Xlib program that opens one window in the same
// run (bench_barewindow, built with it); the uploader started with a
// "Defaults.xml" holding a 30 MB value, against its start with none: a
// value the reader takes (bytes), and one it refuses (a text far beyond
// its bound), whose notice is then the first window; and the first build
// of the uploader window's template in a fresh process (fonts, metrics and
// measuring all cold), against a budget of 30 ms.
//
// Every start is a new child process; the time runs from just before the
// fork to the MapNotify of the child's first top-level window, which this
// program watches for on the root window (no window manager may run on the
// display). The X display is DISPLAY's; without DISPLAY the benchmark starts
// its own Xvfb for the run. The children run with a HOME of their own, so a
// start never reads or writes the user's settings. Given
// --first-template-build, the program builds the template once in itself and
// prints the microseconds it took (for a profiler).
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ppulsarbrickloadersetup.h"
#include "devices/pportregistry.h"
#include "gui/controls/ucheckbox.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/views/uscheme.h"
#include "gui/views/uview.h"

using namespace Kestrovan;

namespace {

using Clock = std::chrono::steady_clock;

std::string gSelf;
pid_t gServer = 0;

// The first build of the template in this process, its time in
// microseconds written to the descriptor.
int firstTemplateBuild(int out) {
    auto* scheme = new UScheme;
    UScheme::mainScheme = scheme;
    UCheckBoxBase::registerSchemeControls();
    PPortRegistry registry;
    auto* controller = new PPulsarbrickLoaderSetup;
    Clock::time_point start = Clock::now();
    std::clock_t cpu = std::clock();
    auto* wizard = new UIWizard;
    wizard->addDescription(kPulsarbrickLoaderSetupText);
    UView* view = wizard->createView("PulsarbrickLoaderSetup", controller, nullptr);
    long long took =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    if (!view)
        return 1;
    // The time; then, for a reader, the processor time of all threads.
    dprintf(out, "%lld %ld\n", took, long((std::clock() - cpu) * 1000000.0 / CLOCKS_PER_SEC));
    _exit(0);  // the time is all that was asked
}

// A fresh HOME for the children.
const std::string& childHome() {
    static std::string home = [] {
        char folder[] = "/tmp/kestrovan-launch-XXXXXX";
        return std::string(mkdtemp(folder) ? folder : "/tmp");
    }();
    return home;
}

// Where the settings holding a value of 30 MB are.
std::string hugeSettingsFolder(bool readable) {
    return childHome() + (readable ? "/huge-bytes" : "/huge-text");
}

// A settings folder of its own whose "Defaults.xml" holds a value of 30 MB,
// one the reader takes or one it refuses; empty when it cannot be written.
std::string hugeSettingsHome(bool readable) {
    const std::string home = hugeSettingsFolder(readable);
    const std::string folder = home + "/Pulsarbrick Firmware Uploader";
    std::filesystem::create_directories(folder);
    std::ofstream file(folder + "/Defaults.xml", std::ios::binary | std::ios::trunc);
    constexpr size_t kValueSize = 30'000'000;
    file << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r<Defaults>\r"
            "   <list name=\"Entries\" type=\"list\">\r      <item>\r"
            "         <string name=\"Group\" value=\"Window Manager\"/>\r"
            "         <member name=\"Values\">\r"
            "            <int name=\"Keep Open\" value=\"1\"/>\r            ";
    if (readable) {
        file << "<bin name=\"Huge\">";
        for (size_t written = 0; written < kValueSize; written += 64)
            file << "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
        file << "</bin>";
    } else {
        file << "<string name=\"Huge\" value=\"" << std::string(kValueSize, 'x') << "\"/>";
    }
    file << "\r         </member>\r      </item>\r   </list>\r</Defaults>\r";
    return file.good() ? home : std::string();
}

pid_t spawn(const std::vector<std::string>& arguments, const std::string& settings) {
    pid_t child = fork();
    if (child == 0) {
        setenv("HOME", childHome().c_str(), 1);
        setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        setenv("XDG_DATA_HOME", childHome().c_str(), 1);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0), dup2(null, 1), dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

void end(pid_t child) {
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
}

// Starts the program and times it to its first top-level window mapped;
// false when it ended or showed nothing within a minute.
bool timeToMappedWindow(Display* display, const std::vector<std::string>& program,
                        const std::string& settings, double& seconds) {
    Window root = DefaultRootWindow(display);
    XSync(display, True);  // events of earlier children are dropped
    Clock::time_point start = Clock::now();
    pid_t child = spawn(program, settings);
    Clock::time_point limit = start + std::chrono::seconds(60);
    bool mapped = false;
    while (!mapped && Clock::now() < limit) {
        while (!mapped && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root &&
                !event.xmap.override_redirect)
                mapped = true;
        }
        if (mapped)
            break;
        if (waitpid(child, nullptr, WNOHANG) == child)
            return false;
        pollfd wait{ConnectionNumber(display), POLLIN, 0};
        poll(&wait, 1, 100);
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    end(child);
    return mapped;
}

void runStarts(benchmark::State& state, const std::vector<std::string>& program,
               const std::string& settings = childHome()) {
    if (settings.empty()) {
        state.SkipWithError("the settings could not be written");
        return;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display");
        return;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    for (auto _ : state) {
        double seconds = 0;
        if (!timeToMappedWindow(display, program, settings, seconds)) {
            state.SkipWithError("the program mapped no window");
            break;
        }
        state.SetIterationTime(seconds);
    }
    XCloseDisplay(display);
}

// A program of the build folder, found from this one's place.
std::string sibling(const char* name) {
    return (std::filesystem::path(gSelf).parent_path() / name).string();
}

std::string uploaderPath() {
    std::filesystem::path self(gSelf);
    return (self.parent_path().parent_path() / "app" / "pulsarbrick-uploader").string();
}

void BareXlibWindowStart(benchmark::State& state) {
    runStarts(state, {sibling("bench_barewindow")});
}

void UploaderStartToWindow(benchmark::State& state) {
    runStarts(state, {uploaderPath()});
}

void UploaderStartWithAHugeSettingsValue(benchmark::State& state) {
    runStarts(state, {uploaderPath()}, hugeSettingsHome(state.range(0) != 0));
}

void FirstTemplateBuild(benchmark::State& state) {
    for (auto _ : state) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 1), dup2(null, 2);
            setenv("HOME", childHome().c_str(), 1);
            _exit(firstTemplateBuild(pipeEnds[1]));
        }
        close(pipeEnds[1]);
        char text[64] = {};
        ssize_t got = read(pipeEnds[0], text, sizeof text - 1);
        close(pipeEnds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (got <= 0) {
            state.SkipWithError("the template built nothing");
            break;
        }
        state.SetIterationTime(std::atof(text) / 1e6);
    }
}

void ThirtyMilliseconds(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(0.030);
}

// An Xvfb of our own when no display is named; ended at exit.
bool ensureDisplay() {
    if (getenv("DISPLAY") && *getenv("DISPLAY"))
        return true;
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    gServer = fork();
    if (gServer == 0) {
        close(ends[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0), dup2(null, 1), dup2(null, 2);
        std::string fd = std::to_string(ends[1]);
        // Without a reset when the last client leaves: a benchmark's
        // connection would otherwise find the server regenerating.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1440x900x24", "-nolisten",
               "tcp", "-noreset", nullptr);
        _exit(127);
    }
    close(ends[1]);
    // The number and its line end may come in two writes: the pipe stays
    // open until the line is whole, or the server fails writing it and ends.
    char number[32] = {};
    size_t got = 0;
    while (got < sizeof number - 1 && !std::memchr(number, '\n', got)) {
        ssize_t more = read(ends[0], number + got, sizeof number - 1 - got);
        if (more < 0 && errno == EINTR)
            continue;
        if (more <= 0)
            break;
        got += static_cast<size_t>(more);
    }
    close(ends[0]);
    if (got == 0)
        return false;
    std::string display = ":" + std::string(number, strcspn(number, "\n"));
    setenv("DISPLAY", display.c_str(), 1);
    return true;
}

}  // namespace

// With repetitions the runs of the benchmarks are interleaved (unless the
// command line says otherwise), so that the bare window and the uploader see
// the same load of the machine.
BENCHMARK(BareXlibWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(UploaderStartToWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(UploaderStartWithAHugeSettingsValue)
    ->ArgName("readable")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(FirstTemplateBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ThirtyMilliseconds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    gSelf = std::filesystem::read_symlink("/proc/self/exe").string();
    // For a profiler: the first template build alone, its time printed.
    if (argc > 1 && std::strcmp(argv[1], "--first-template-build") == 0)
        return firstTemplateBuild(1);
    if (!ensureDisplay()) {
        std::fprintf(stderr, "no X display and no Xvfb to start\n");
        return 1;
    }
    std::vector<char*> arguments(argv, argv + argc);
    char interleaved[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleaved);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The settings of 30 MB go; the children's home holds little else.
    std::error_code failed;
    for (bool readable : {true, false})
        std::filesystem::remove_all(hugeSettingsFolder(readable), failed);
    if (gServer > 0)
        end(gServer);
    return 0;
}
