// The game's bench: runs the game, its screens and the floor program (a bare Qt window that shows
// the same kind of background, cursor and music) side by side under a virtual X server of each
// screen size, and prints one table of medians with the spread of the runs.
//
//   pt-bench [--runs N] [--seconds S] [--only SCREEN,...] [--no-assets] [--slow-core N]
//
// The rows of a machine four times slower run on one core (the last one, or N) shared with three
// busy loops.
// Linux only: it starts Xvfb and openbox, reads /proc and watches the X server with Xlib.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using Figures = std::map<std::string, double>;

double ms_since(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Removes a scratch folder of the bench's own; one that cannot be removed is left behind.
void remove_tree(const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A child process with its standard output on a pipe.
struct Child
{
    pid_t pid = -1;
    int out = -1;
};

Child spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env,
            bool quiet = true)
{
    std::vector<std::string> env_text = extra_env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string key = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(extra_env.begin(), extra_env.end(), [&](const auto& x) {
            return x.compare(0, key.size() + 1, key + "=") == 0;
        });
        if (!replaced)
            env_text.push_back(entry);
    }
    std::vector<char*> env;
    for (std::string& e : env_text)
        env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<std::string> arg_text = args;
    std::vector<char*> argv;
    for (std::string& a : arg_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipe_fd[2];
    if (pipe(pipe_fd) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fd[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fd[0]);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Child child;
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fd[1]);
    child.out = pipe_fd[0];
    return child;
}

void end(Child& child)
{
    if (child.pid > 0) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
    }
    if (child.out >= 0)
        close(child.out);
    child = {};
}

// Everything the child prints until it exits (or `limit_ms` passes), as "key=value" figures. A
// line "press=X,Y" is handed to `press` as soon as it comes, which may add figures of its own.
Figures read_figures(Child& child, int limit_ms,
                     const std::function<void(int, int, Figures&)>& press = {})
{
    std::string text;
    Figures figures;
    const auto t0 = Clock::now();
    char buffer[4096];
    size_t at = 0;
    while (ms_since(t0) < limit_ms) {
        pollfd p{child.out, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0)
            continue;
        const ssize_t n = read(child.out, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
        for (size_t eol = text.find('\n', at); eol != std::string::npos;
             eol = text.find('\n', at)) {
            const std::string line = text.substr(at, eol - at);
            at = eol + 1;
            const size_t eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            const std::string key = line.substr(0, eq);
            if (key == "press" && press) {
                int x = 0;
                int y = 0;
                if (std::sscanf(line.c_str() + eq + 1, "%d,%d", &x, &y) == 2)
                    press(x, y, figures);
            } else {
                figures[key] = std::atof(line.c_str() + eq + 1);
            }
        }
    }
    end(child);
    return figures;
}

// A virtual X server of one size with a window manager, for as long as the object lives.
class XServer
{
public:
    XServer(int w, int h)
        : width(w)
        , height(h)
    {
        int fd[2];
        if (pipe(fd) != 0)
            return;
        const std::string size = std::to_string(w) + "x" + std::to_string(h) + "x24";
        server = spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fd[1]), "-screen", "0", size,
                        "-nolisten", "tcp", "-br", "-noreset"},
                       {});
        close(fd[1]);
        char number[32] = {};
        pollfd p{fd[0], POLLIN, 0};
        if (poll(&p, 1, 10000) > 0 && read(fd[0], number, sizeof number - 1) > 0)
            name = std::string(":") + std::to_string(std::atoi(number));
        close(fd[0]);
        dpy = name.empty() ? nullptr : XOpenDisplay(name.c_str());
        if (!dpy)
            return;
        manager = spawn({"/usr/bin/openbox"}, {"DISPLAY=" + name});
        sleep_ms(700);
    }
    ~XServer()
    {
        if (dpy)
            XCloseDisplay(dpy);
        end(manager);
        end(server);
    }
    bool ok() const { return dpy != nullptr; }
    std::vector<std::string> with(std::vector<std::string> env) const
    {
        env.push_back("DISPLAY=" + name);
        env.push_back("QT_QPA_PLATFORM=xcb");
        return env;
    }

    std::vector<unsigned long> middle_row()
    {
        std::vector<unsigned long> pixels;
        XImage* row = XGetImage(dpy, DefaultRootWindow(dpy), 0, height / 2, unsigned(width), 1,
                                AllPlanes, ZPixmap);
        if (!row)
            return pixels;
        for (int x = 0; x < width; ++x)
            pixels.push_back(XGetPixel(row, x, 0) & 0xffffff);
        XDestroyImage(row);
        return pixels;
    }

    // The share of one row across the middle of the screen that is not the black of the empty
    // screen: the background pictures of the game cover it all.
    double covered()
    {
        XImage* row = XGetImage(dpy, DefaultRootWindow(dpy), 0, height / 2, unsigned(width), 1,
                                AllPlanes, ZPixmap);
        if (!row)
            return 0;
        int lit = 0;
        for (int x = 0; x < width; ++x)
            lit += (XGetPixel(row, x, 0) & 0xffffff) != 0;
        XDestroyImage(row);
        return double(lit) / width;
    }

    // Starts `program` and times its window's mapping and its first painted frame, then ends it.
    Figures launch(const std::string& program, const std::vector<std::string>& sound)
    {
        Window root = DefaultRootWindow(dpy);
        XSelectInput(dpy, root, SubstructureNotifyMask);
        XSync(dpy, True);
        Figures figures;
        const auto t0 = Clock::now();
        Child child = spawn({program}, with(sound));
        while (ms_since(t0) < 20000 && !figures.count("frame")) {
            while (XPending(dpy)) {
                XEvent event;
                XNextEvent(dpy, &event);
                if (event.type == MapNotify && !figures.count("mapped"))
                    figures["mapped"] = ms_since(t0);
            }
            if (figures.count("mapped") && covered() > 0.5)
                figures["frame"] = ms_since(t0);
            else
                sleep_ms(1);
        }
        end(child);
        XSelectInput(dpy, root, NoEventMask);
        for (int i = 0; i < 200 && covered() > 0.01; ++i)
            sleep_ms(10);
        return figures;
    }

    // Runs a bench program that asks to be pressed: each press goes through the X server, and the
    // time from the press to the new screen's pixels on the X server is the figure "outside".
    Figures run(const std::vector<std::string>& args, const std::vector<std::string>& sound,
                int limit_ms)
    {
        std::vector<std::string> env = with(sound);
        env.push_back("PT_BENCH_PRESS_OUTSIDE=1");
        Child child = spawn(args, env);
        return read_figures(child, limit_ms, [this](int x, int y, Figures& figures) {
            figures["outside"] = press_until_changed(x, y);
        });
    }

    // Presses the left button at x, y and reads a row across the middle of the screen until most
    // of it shows something new: the milliseconds from the press to the new screen's pixels on the
    // X server, or -1.
    double press_until_changed(int x, int y)
    {
        const std::vector<unsigned long> before = middle_row();
        XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
        XSync(dpy, False);
        const auto t0 = Clock::now();
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XFlush(dpy);
        while (ms_since(t0) < 10000) {
            const std::vector<unsigned long> now = middle_row();
            // Changed and not the black of the empty screen: a window hidden before the next
            // one is shown leaves the empty screen for a moment.
            size_t changed = 0;
            for (size_t i = 0; i < now.size() && i < before.size(); ++i)
                changed += now[i] != before[i] && now[i] != 0;
            if (!now.empty() && changed * 2 > now.size())
                return ms_since(t0);
            sleep_ms(1);
        }
        return -1;
    }

    const int width;
    const int height;

private:
    std::string name;
    ::Display* dpy = nullptr;
    Child server;
    Child manager;
};

// A sound server of its own that plays into a null sink, so that the music really plays (and
// costs what it costs) also on a machine without a sound device; none if pulseaudio is missing.
class SoundServer
{
public:
    SoundServer()
    {
        char dir[] = "/tmp/pt-bench-sound-XXXXXX";
        if (access("/usr/bin/pulseaudio", X_OK) != 0 || !mkdtemp(dir))
            return;
        folder = dir;
        const std::string socket = folder + "/native";
        server = spawn({"/usr/bin/pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                        "--load=module-null-sink",
                        "--load=module-native-protocol-unix socket=" + socket},
                       {"HOME=" + folder, "XDG_RUNTIME_DIR=" + folder});
        for (int i = 0; i < 100 && access(socket.c_str(), F_OK) != 0; ++i)
            sleep_ms(20);
        if (access(socket.c_str(), F_OK) == 0)
            variables = {"PULSE_SERVER=unix:" + socket};
    }
    ~SoundServer()
    {
        end(server);
        if (!folder.empty())
            remove_tree(folder);
    }
    const std::vector<std::string>& env() const { return variables; }
    bool plays() const { return !variables.empty(); }

private:
    std::string folder;
    Child server;
    std::vector<std::string> variables;
};

// A machine four times slower, for the programs started through it: one core of this machine,
// shared with three loops that keep it busy, for as long as the object lives.
class OneSlowCore
{
public:
    // On the last core, or on `core` when it is given.
    explicit OneSlowCore(int chosen = -1)
        : core(
            std::to_string(chosen >= 0 ? chosen : std::max(0L, sysconf(_SC_NPROCESSORS_ONLN) - 1)))
    {
        if (access(taskset, X_OK) != 0)
            return;
        for (int i = 0; i < 3; ++i)
            loops.push_back(
                spawn({taskset, "-c", core, "/bin/sh", "-c", "while :; do :; done"}, {}));
    }
    ~OneSlowCore()
    {
        for (Child& loop : loops)
            end(loop);
    }
    bool ok() const { return !loops.empty(); }
    std::vector<std::string> pinned(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {taskset, "-c", core});
        return args;
    }

private:
    static constexpr const char* taskset = "/usr/bin/taskset";
    std::string core;
    std::vector<Child> loops;
};

// The rows measured again on the slower machine: the hub, a level, a celebration, the end screen.
const std::vector<std::string> slow_rows = {"hub", "level-3", "level-4-win", "end"};

struct Stat
{
    double median = NAN;
    double spread = NAN; // half the range of the runs
    int runs = 0;
};

Stat stat_of(std::vector<double> values)
{
    Stat s;
    s.runs = int(values.size());
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.spread = (values.back() - values.front()) / 2;
    return s;
}

// Pads `text` with spaces to `width` characters (not bytes: "±" takes two).
std::string padded(const std::string& text, size_t width)
{
    size_t characters = 0;
    for (unsigned char c : text)
        characters += (c & 0xc0) != 0x80;
    return text + std::string(width > characters ? width - characters : 0, ' ');
}

std::string cell(const Stat& s, int decimals)
{
    if (std::isnan(s.median))
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f ±%.*f", decimals, s.median, decimals, s.spread);
    return text;
}

// One row of a Markdown table, each cell padded to its column's width.
void print_row(std::vector<std::string> cells, const std::vector<size_t>& widths)
{
    cells.resize(widths.size());
    std::string line = "|";
    for (size_t i = 0; i < widths.size(); ++i)
        line += " " + padded(cells[i], widths[i]) + " |";
    std::printf("%s\n", line.c_str());
}

void print_rule(const std::vector<size_t>& widths)
{
    std::string line = "|";
    for (size_t width : widths)
        line += std::string(width + 2, '-') + "|";
    std::printf("%s\n", line.c_str());
}

// The figures of several runs of one row.
using Samples = std::map<std::string, std::vector<double>>;

void add(Samples& samples, const Figures& figures)
{
    for (const auto& [key, value] : figures)
        samples[key].push_back(value);
}

Stat of(const Samples& samples, const std::string& key)
{
    const auto found = samples.find(key);
    return found == samples.end() ? Stat{} : stat_of(found->second);
}

// The rows of the table, one for each screen of the game, in the order a child meets them.
const std::vector<std::string> screen_rows = {
    "start",       "hub",         "hub-drag",    "hub-chain",   "hub-end-win",
    "end",         "level-2",     "level-2-win", "level-3",     "level-3-win",
    "level-4",     "level-4-win", "level-5",     "level-5-win", "level-6",
    "level-6-win", "level-7",     "level-7-win", "game",
};

bool is_celebration(const std::string& name)
{
    return name.find("-win") != std::string::npos;
}

// The programs of the bench lie beside the driver, the game one folder up, as the build puts them;
// so a copy of the build's programs can be measured against a later build.
std::string beside_driver(const std::string& name)
{
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string("./pt-bench");
    dir = dir.substr(0, dir.rfind('/'));
    return dir + "/" + name;
}

double file_mib(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 ? double(st.st_size) / (1024.0 * 1024.0) : NAN;
}

// Asset generation of a clean build: a fresh build tree, the generator compiled first (not
// timed), then every asset drawn.
double asset_seconds()
{
    char dir[] = "/tmp/pt-bench-assets-XXXXXX";
    if (!mkdtemp(dir))
        return NAN;
    const std::string tree(dir);
    const std::string configure = "cmake -S '" PT_SOURCE_DIR "' -B '" + tree
                                  + "' -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "
                                    "-DPT_BUILD_TESTS=OFF >/dev/null 2>&1";
    const std::string generator = "cmake --build '" + tree + "' --target assetgen >/dev/null 2>&1";
    const std::string assets = "cmake --build '" + tree + "' --target pt_assets >/dev/null 2>&1";
    double seconds = NAN;
    if (std::system(configure.c_str()) == 0 && std::system(generator.c_str()) == 0) {
        const auto t0 = Clock::now();
        if (std::system(assets.c_str()) == 0)
            seconds = ms_since(t0) / 1000.0;
    }
    remove_tree(tree);
    return seconds;
}

// Everything the bench measures, each figure with its samples of every run.
struct Results
{
    Samples floor;
    Samples launch_game;
    Samples launch_floor;
    Samples switch_hd; // the floor opening its second window, at each size and on the slow core
    Samples switch_uhd;
    Samples switch_slow;
    std::map<std::string, Samples> at_hd;
    std::map<std::string, Samples> at_uhd;
    std::map<std::string, Samples> slow;
};

double median_of(const std::map<std::string, Samples>& rows, const std::string& row,
                 const char* key)
{
    const auto found = rows.find(row);
    return found == rows.end() ? NAN : of(found->second, key).median;
}

bool opens_a_level(const std::string& row)
{
    return row == "hub" || (row.rfind("level-", 0) == 0 && !is_celebration(row));
}

// The targets the game is held to on this kind of machine, each with its figure.
void print_targets(const Results& r)
{
    std::printf("\n");
    const std::vector<size_t> widths = {56, 22, 10};
    print_row({"target", "measured", "verdict"}, widths);
    print_rule(widths);
    auto verdict = [&](const std::string& what, double value, double bound, const char* unit,
                       bool at_least = false) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f %s (%.1f)", value, unit, bound);
        const bool met = at_least ? value >= bound : value <= bound;
        print_row({what, std::isnan(value) ? "-" : text,
                   std::isnan(value) ? "" : (met ? "met" : "not met")},
                  widths);
    };
    verdict("launch to window mapped, at most 1.15 x floor", of(r.launch_game, "mapped").median,
            1.15 * of(r.launch_floor, "mapped").median, "ms");
    double open_hd = NAN;
    double open_uhd = NAN;
    double outside_hd = NAN;
    double outside_uhd = NAN;
    double paints = NAN;
    double playing_cpu = NAN;
    for (const auto& [row, samples] : r.at_hd) {
        if (samples.count("unreached"))
            continue;
        if (opens_a_level(row)) {
            open_hd = std::fmax(open_hd, of(samples, "open").median);
            open_uhd = std::fmax(open_uhd, median_of(r.at_uhd, row, "open"));
            outside_hd = std::fmax(outside_hd, of(samples, "outside").median);
            outside_uhd = std::fmax(outside_uhd, median_of(r.at_uhd, row, "outside"));
        }
        paints = std::fmax(paints, of(samples, "paints").median);
        if (row != "start")
            playing_cpu = std::fmax(playing_cpu, of(samples, "cpu").median);
    }
    verdict("slowest level (hub too) to open, 1080p, < 100", open_hd, 100, "ms");
    verdict("slowest level (hub too) to open, 2160p, < 150", open_uhd, 150, "ms");
    verdict("slowest press to pixels (hub, levels), 1080p, 1.1 x floor", outside_hd,
            1.1 * of(r.switch_hd, "outside").median, "ms");
    verdict("slowest press to pixels (hub, levels), 2160p, 1.1 x floor", outside_uhd,
            1.1 * of(r.switch_uhd, "outside").median, "ms");
    verdict("most paints of any screen, at most 60", paints, 60, "/s");
    verdict("most cpu of a playing screen, at most 8", playing_cpu, 8, "%");
    verdict("start screen cpu, at most floor + 0.5", median_of(r.at_hd, "start", "cpu"),
            of(r.floor, "cpu").median + 0.5, "%");
    verdict("start screen memory, at most 1.1 x floor", median_of(r.at_hd, "start", "rss"),
            1.1 * of(r.floor, "rss").median, "MiB");
    verdict("hub settled memory, under 100", median_of(r.at_hd, "hub", "rss"), 100, "MiB");
    verdict("peak memory over a whole game, under 130", median_of(r.at_hd, "game", "peak"), 130,
            "MiB");
    double slow_outside = NAN;
    double slow_paints = NAN; // the lowest share of the unthrottled paints
    double slow_wait = NAN;
    for (const auto& [row, samples] : r.slow) {
        if (samples.count("unreached"))
            continue;
        if (opens_a_level(row))
            slow_outside = std::fmax(slow_outside, of(samples, "outside").median);
        slow_paints = std::fmin(slow_paints, 100 * of(samples, "paints").median
                                                 / median_of(r.at_hd, row, "paints"));
        slow_wait = std::fmax(slow_wait, of(samples, "wait").median);
    }
    verdict("4x slower: press to pixels (hub, level), 1.1 x floor", slow_outside,
            1.1 * of(r.switch_slow, "outside").median, "ms");
    verdict("4x slower: paints, at least 90 % of unthrottled", slow_paints, 90, "%", true);
    verdict("4x slower: longest wait for a press, at most 100", slow_wait, 100, "ms");
}

struct Options
{
    int runs = 3;
    double seconds = 10;
    std::set<std::string> only;
    bool assets = true;
    int slow_core = -1;
};

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--runs" && has_value)
            o.runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--seconds" && has_value)
            o.seconds = std::atof(argv[++i]);
        else if (a == "--only" && has_value) {
            std::string list = argv[++i];
            size_t at = 0;
            while (at <= list.size()) {
                const size_t comma = std::min(list.find(',', at), list.size());
                o.only.insert(list.substr(at, comma - at));
                at = comma + 1;
            }
        } else if (a == "--no-assets")
            o.assets = false;
        else if (a == "--slow-core" && has_value)
            o.slow_core = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr,
                         "usage: %s [--runs N] [--seconds S] [--only SCREEN,...] [--no-assets] "
                         "[--slow-core N]\n",
                         argv[0]);
            std::exit(2);
        }
    }
    return o;
}

void progress(const char* what, const std::string& row, int run)
{
    std::fprintf(stderr, "  %s %s, run %d\n", what, row.c_str(), run + 1);
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    const std::string game = beside_driver("../pull-together");
    const std::string floor_program = beside_driver("pt-bench-floor");
    const std::string screens = beside_driver("pt-bench-screens");
    SoundServer sound;
    const std::string seconds = std::to_string(options.seconds);
    // A whole game takes longest to reach, some 80 s: six celebrations of about 9 s each, and a
    // level that shows every pair of its cards.
    const int limit_ms = int(options.seconds * 1000) + 180000;
    std::vector<std::string> rows;
    for (const std::string& r : screen_rows) {
        if (options.only.empty() || options.only.count(r))
            rows.push_back(r);
    }

    Results r;
    {
        XServer hd(1920, 1080);
        if (!hd.ok()) {
            std::fprintf(stderr, "no virtual X server (is Xvfb installed?)\n");
            return 1;
        }
        // Side by side: in every round the floor, then the game, then each screen once.
        for (int run = 0; run < options.runs; ++run) {
            progress("launch", "floor and game", run);
            add(r.launch_floor, hd.launch(floor_program, sound.env()));
            add(r.launch_game, hd.launch(game, sound.env()));
            progress("measure", "floor", run);
            add(r.floor, hd.run({floor_program, "--measure", seconds}, sound.env(), limit_ms));
            add(r.switch_hd, hd.run({floor_program, "--switch", "0.1"}, sound.env(), limit_ms));
            for (const std::string& row : rows) {
                progress("measure", row, run);
                add(r.at_hd[row], hd.run({screens, row, seconds}, sound.env(), limit_ms));
            }
        }
        // The same machine four times slower: one core shared with three busy loops.
        OneSlowCore slow(options.slow_core);
        for (int run = 0; slow.ok() && run < options.runs; ++run) {
            progress("4x slower", "floor", run);
            add(r.switch_slow,
                hd.run(slow.pinned({floor_program, "--switch", "0.1"}), sound.env(), limit_ms));
            for (const std::string& row : slow_rows) {
                if (std::find(rows.begin(), rows.end(), row) == rows.end())
                    continue;
                progress("4x slower", row, run);
                add(r.slow[row],
                    hd.run(slow.pinned({screens, row, seconds}), sound.env(), limit_ms * 4));
            }
        }
    }
    {
        XServer uhd(3840, 2160);
        for (int run = 0; uhd.ok() && run < options.runs; ++run) {
            add(r.switch_uhd, uhd.run({floor_program, "--switch", "0.1"}, sound.env(), limit_ms));
            for (const std::string& row : rows) {
                if (is_celebration(row) || row == "game")
                    continue;
                progress("open at 3840x2160", row, run);
                add(r.at_uhd[row], uhd.run({screens, row, "0"}, sound.env(), limit_ms));
            }
        }
    }
    const double assets = options.assets ? asset_seconds() : NAN;

    std::printf("\nMedians of %d runs, each ± half the range of its runs. Software rendering under "
                "Xvfb with openbox, %s; %g s per screen.\n\n",
                options.runs, sound.plays() ? "music into a null sound sink" : "no sound server",
                options.seconds);
    const std::vector<size_t> widths = {12, 14, 14, 14, 14, 12, 12, 12, 12};
    print_row({"screen", "open ms 1080p", "open ms 2160p", "press→px 1080p", "press→px 2160p",
               "cpu % core", "paints/s", "RSS MiB", "peak MiB"},
              widths);
    print_rule(widths);
    print_row({"floor", cell(of(r.floor, "open"), 0), "", cell(of(r.switch_hd, "outside"), 0),
               cell(of(r.switch_uhd, "outside"), 0), cell(of(r.floor, "cpu"), 1),
               cell(of(r.floor, "paints"), 1), cell(of(r.floor, "rss"), 1),
               cell(of(r.floor, "peak"), 1)},
              widths);
    for (const std::string& row : rows) {
        const Samples& s = r.at_hd[row];
        if (s.count("unreached") || s.empty()) {
            print_row({row, "not", "reached"}, widths); // the screen could not be played to
            continue;
        }
        const bool opens = !is_celebration(row) && row != "game";
        print_row({row, opens ? cell(of(s, "open"), 0) : "",
                   opens ? cell(of(r.at_uhd[row], "open"), 0) : "",
                   opens ? cell(of(s, "outside"), 0) : "",
                   opens ? cell(of(r.at_uhd[row], "outside"), 0) : "", cell(of(s, "cpu"), 1),
                   cell(of(s, "paints"), 1), cell(of(s, "rss"), 1), cell(of(s, "peak"), 1)},
                  widths);
    }
    if (!r.slow.empty()) {
        std::printf("\nFour times slower: the programs on one core shared with three busy loops "
                    "(taskset); 1920x1080.\n\n");
        const std::vector<size_t> slow_widths = {12, 14, 12, 12, 16, 16};
        print_row({"screen", "press→px ms", "cpu % core", "paints/s", "of unthrottled %",
                   "longest wait ms"},
                  slow_widths);
        print_rule(slow_widths);
        print_row({"floor", cell(of(r.switch_slow, "outside"), 0)}, slow_widths);
        for (const auto& [row, s] : r.slow) {
            if (s.count("unreached") || s.empty()) {
                print_row({row, "not", "reached"}, slow_widths);
                continue;
            }
            const double unthrottled = median_of(r.at_hd, row, "paints");
            char share[32];
            std::snprintf(share, sizeof share, "%.0f", 100 * of(s, "paints").median / unthrottled);
            print_row({row, opens_a_level(row) ? cell(of(s, "outside"), 0) : "",
                       cell(of(s, "cpu"), 1), cell(of(s, "paints"), 1), share,
                       cell(of(s, "wait"), 0)},
                      slow_widths);
        }
    }
    std::printf("\n");
    const std::vector<size_t> launch_widths = {30, 14, 14};
    print_row({"launch, ms after the start", "game", "floor"}, launch_widths);
    print_rule(launch_widths);
    print_row({"window mapped", cell(of(r.launch_game, "mapped"), 0),
               cell(of(r.launch_floor, "mapped"), 0)},
              launch_widths);
    print_row({"first frame painted", cell(of(r.launch_game, "frame"), 0),
               cell(of(r.launch_floor, "frame"), 0)},
              launch_widths);
    print_targets(r);
    std::printf("\nexecutable: %.1f MiB; clean-build asset generation: %s\n", file_mib(game),
                std::isnan(assets) ? "not measured"
                                   : (std::to_string(assets).substr(0, 5) + " s").c_str());
    return 0;
}
