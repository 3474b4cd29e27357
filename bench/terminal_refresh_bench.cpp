// The cost of one terminal refresh: working out what changed on the screen
// and sending it, for the progress panel's update, for an unchanged screen,
// and for a full redraw after a resize. The output goes to /dev/null, or to a
// pseudo-terminal whose far end is read back, as a terminal would.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "services/console/console.h"
#include "services/terminal/screen_renderer.h"
#include "services/terminal/terminal_codes.h"
#include "silent_platform.h"

namespace {

const TerminalCodes& xtermCodes()
{
    static const TerminalCodes codes = [] {
        setenv("TERM", "xterm-256color", 1);
        int devNull = open("/dev/null", O_WRONLY);
        loadTerminfo(devNull);
        close(devNull);
        return terminfoCodes(true);
    }();
    return codes;
}

// The four panel rows as the passes leave them after a line.
void updatePanel(Console& console, long line)
{
    console.placeCursor(2, 1);
    console.setColour(15);
    console.writeText("Reading record #");
    console.setColour(14);
    console.writeText(std::to_string(line));
    console.setColour(13);
    console.writeText(" * ");
    console.setColour(15);
    console.writeText("Found ");
    console.setColour(14);
    console.writeText(std::to_string(line / 500));
    console.setColour(15);
    console.writeText(" file areas", LineEnd::follows);
    console.writeText("Elapsed Time: " + std::to_string(line / 3000) + " seconds.", LineEnd::follows);
    console.setColour(4);
    console.writeText(std::to_string(line % 100) + "%");
    console.setColour(11);
    console.writeText("[");
    console.setColour(8);
    console.writeText(Text(static_cast<std::size_t>(line % 40), '\xB2'));
    console.setColour(11);
    console.writeText("]", LineEnd::follows);
}

void write(int fd, const std::string& output)
{
    for (std::size_t done = 0; done < output.size();) {
        ssize_t written = ::write(fd, output.data() + done, output.size() - done);
        if (written <= 0)
            return;
        done += static_cast<std::size_t>(written);
    }
}

// A sink for the output: /dev/null, or a pseudo-terminal drained after
// every write.
class Sink {
public:
    explicit Sink(bool pseudoTerminal)
    {
        if (pseudoTerminal) {
            openpty(&master_, &slave_, nullptr, nullptr, nullptr);
            fcntl(master_, F_SETFL, O_NONBLOCK);
        } else {
            slave_ = open("/dev/null", O_WRONLY);
        }
    }
    ~Sink()
    {
        close(slave_);
        if (master_ >= 0)
            close(master_);
    }
    void send(const std::string& output)
    {
        write(slave_, output);
        char drained[65536];
        while (master_ >= 0 && read(master_, drained, sizeof drained) > 0) {
        }
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

void BM_RefreshAfterPanelUpdate(benchmark::State& state)
{
    SilentPlatform platform;
    Console console(platform);
    ScreenRenderer renderer(xtermCodes());
    Sink sink(state.range(0) != 0);
    std::string output;
    renderer.render(console.screen(), output);
    long line = 1000;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        updatePanel(console, line++);
        output.clear();
        state.ResumeTiming();
        renderer.render(console.screen(), output);
        sink.send(output);
        bytes += output.size();
    }
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RefreshAfterPanelUpdate)->Arg(0)->Arg(1)->ArgName("pty");

void BM_RefreshOfUnchangedScreen(benchmark::State& state)
{
    SilentPlatform platform;
    Console console(platform);
    updatePanel(console, 1000);
    ScreenRenderer renderer(xtermCodes());
    std::string output;
    renderer.render(console.screen(), output);
    for (auto _ : state) {
        output.clear();
        renderer.render(console.screen(), output);
        benchmark::DoNotOptimize(output);
    }
}
BENCHMARK(BM_RefreshOfUnchangedScreen);

void BM_FullRedraw(benchmark::State& state)
{
    SilentPlatform platform;
    Console console(platform);
    for (int row = 1; row <= 24; ++row) {
        console.setColour(row % 16, row % 8);
        console.writeText(Text(80, static_cast<char>(0xB0 + row)));
    }
    ScreenRenderer renderer(xtermCodes());
    Sink sink(state.range(0) != 0);
    std::string output;
    std::size_t bytes = 0;
    for (auto _ : state) {
        output.clear();
        renderer.redrawAll();
        renderer.render(console.screen(), output);
        sink.send(output);
        bytes += output.size();
    }
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FullRedraw)->Arg(0)->Arg(1)->ArgName("pty");

} // namespace
