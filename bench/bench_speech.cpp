// Prints how long the system voice takes from the call (what the speak hotkey or a button
// does) to its first audio sample reaching the sound server: the median of 10 words, the
// first word (which also makes the engine) apart. Sound goes to a private PulseAudio server
// with a null sink whose monitor is read with parec. Figures only.

#include "store/pronunciation.h"
#include "store/systemvoice.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace mirvo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int RUNS = 10;
constexpr int RATE = 16000;
constexpr char SINK[] = "mirvo_bench_null";

// Reads the sink's monitor on its own thread and notes when the first sound arrives after
// being armed: the arrival of the block minus the samples that follow the first loud one.
class Monitor
{
public:
    explicit Monitor(FILE* stream)
        : m_stream(stream)
        , m_thread([this] { read(); })
    { }
    ~Monitor()
    {
        m_running = false;
        m_thread.join();
    }

    void arm() { m_heard.store(0), m_armed.store(true); }
    [[nodiscard]] bool streaming() const { return m_blocks.load() > 0; }
    // Nanoseconds since the clock's epoch of the first loud sample, or 0.
    [[nodiscard]] std::int64_t heard() const { return m_heard.load(); }
    [[nodiscard]] Clock::time_point lastLoud() const
    {
        return Clock::time_point(Clock::duration(m_lastLoud.load()));
    }

private:
    void read()
    {
        std::int16_t block[80]; // 5 ms
        while (m_running) {
            const std::size_t samples = std::fread(block, sizeof(std::int16_t), std::size(block), m_stream);
            if (samples == 0)
                return;
            const auto now = Clock::now();
            ++m_blocks;
            for (std::size_t i = 0; i < samples; ++i) {
                if (std::abs(block[i]) < 64)
                    continue;
                m_lastLoud.store(now.time_since_epoch().count());
                if (m_armed.exchange(false)) {
                    const auto after
                        = std::chrono::nanoseconds(std::int64_t(samples - i) * 1'000'000'000 / RATE);
                    m_heard.store((now - after).time_since_epoch().count());
                }
                break;
            }
        }
    }

    FILE* m_stream;
    std::atomic_bool m_running{true};
    std::atomic_bool m_armed{false};
    std::atomic<std::int64_t> m_heard{0};
    std::atomic<std::int64_t> m_lastLoud{0};
    std::atomic<int> m_blocks{0};
    std::thread m_thread;
};

QCoro::Task<QString> systemChosen()
{
    co_return u"system"_s;
}

void waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

double median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (QStandardPaths::findExecutable(u"pulseaudio"_s).isEmpty()
        || QStandardPaths::findExecutable(u"parec"_s).isEmpty()) {
        std::printf("speech: needs pulseaudio and parec (the test packages); nothing measured\n");
        return 0;
    }
    // The sound server first: the audio back end reads these when it starts.
    QTemporaryDir runtime;
    const QString socket = runtime.filePath(u"native"_s);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("PULSE_SERVER", "unix:" + socket.toLocal8Bit());
    qputenv("PULSE_SINK", SINK);
    QProcess server;
    QProcessEnvironment serverEnv = QProcessEnvironment::systemEnvironment();
    serverEnv.insert(u"HOME"_s, runtime.path());
    serverEnv.remove(u"PULSE_SERVER"_s);
    server.setProcessEnvironment(serverEnv);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(u"pulseaudio"_s,
        {u"-n"_s, u"--daemonize=no"_s, u"--exit-idle-time=-1"_s, u"--use-pid-file=no"_s,
            u"--load=module-null-sink sink_name=%1"_s.arg(QLatin1StringView(SINK)),
            u"--load=module-native-protocol-unix auth-anonymous=1 socket=%1"_s.arg(socket)});
    for (int i = 0; i < 500 && !QFile::exists(socket); ++i)
        QThread::msleep(10);
    if (!QFile::exists(socket)) {
        std::printf("speech: PulseAudio did not start; nothing measured\n");
        return 0;
    }

    QCoreApplication app(argc, argv);
    const QByteArray command = "parec -d " + QByteArray(SINK) + ".monitor --raw --format=s16le --rate="
        + QByteArray::number(RATE) + " --channels=1 --latency-msec=5";
    FILE* parec = popen(command.constData(), "r");
    std::vector<double> warm;
    double cold = -1;
    int silent = 0;
    {
        Monitor monitor(parec);
        waitUntil([&] { return monitor.streaming(); }, 10000);

        {
            store::PronunciationPlayer player(
                [](QString, Json) -> QCoro::Task<CommandResult> { co_return std::unexpected(u"not used"_s); },
                [] { return systemChosen(); });
            const QStringList words{u"pronunciation"_s, u"ice cream"_s, u"accountability"_s, u"tide"_s,
                u"shore"_s, u"investment"_s, u"ephemeral"_s, u"airport"_s, u"agree"_s, u"analyze"_s,
                u"ticket"_s};
            for (int i = 0; i <= RUNS; ++i) {
                monitor.arm();
                const auto start = Clock::now();
                QCoro::waitFor(player.playPronunciationAsync(words[i % words.size()]));
                waitUntil([&] { return monitor.heard() != 0; }, 5000);
                if (monitor.heard() == 0) {
                    ++silent;
                    continue;
                }
                const double ms = double(monitor.heard() - start.time_since_epoch().count()) / 1e6;
                if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
                    std::fprintf(
                        stderr, "word %d %s: %.1f ms\n", i + 1, qPrintable(words[i % words.size()]), ms);
                if (i == 0)
                    cold = ms;
                else
                    warm.push_back(ms);
                // The word is over when the sink has been quiet for 300 ms.
                waitUntil(
                    [&] { return Clock::now() - monitor.lastLoud() > std::chrono::milliseconds(300); }, 5000);
            }
            std::printf("system voice, call to first audio sample at the sound server (Flite, null sink):\n");
            if (cold >= 0)
                std::printf("  first word (engine made then)  %8.1f ms\n", cold);
            if (!warm.empty())
                std::printf("  median of %zu later words       %8.1f ms  (min %.1f, max %.1f)\n", warm.size(),
                    median(warm), *std::ranges::min_element(warm), *std::ranges::max_element(warm));
            std::printf("  words not heard within 5 s     %8d of %d\n", silent, RUNS + 1);
            std::fflush(stdout);
            // Leave without tearing the voice down under a sound server that is going away.
            server.kill();
            server.waitForFinished(5000);
            pclose(parec);
            std::_Exit(0);
        }
    }
}
