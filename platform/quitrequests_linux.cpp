/*
 * Carries a signal out of its handler and into the event loop: the handler writes a byte to one
 * end of a socket pair, a notifier on the other end wakes the loop, and quitRequested is emitted
 * there, where ordinary code may run. The constructor makes the pair and the notifier before it
 * installs the handlers; the destructor puts the old handlers back before it closes the pair.
 */
#include "platform/quitrequests.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcQuit, "mirvo.platform.quit")

namespace mirvo::platform {

namespace {

constexpr std::array QUIT_SIGNALS{SIGTERM, SIGINT, SIGHUP};

// The write end is all the handler touches: one byte, never blocking (a full buffer
// already holds a request).
int wakeFds[2] = {-1, -1};

extern "C" void onQuitSignal(int)
{
    // write may change errno, and the interrupted code may be about to read its own value.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[1], &byte, 1);
    errno = saved;
}

} // namespace

struct QuitRequests::Native
{
    std::array<struct sigaction, QUIT_SIGNALS.size()> previous{};
    std::array<bool, QUIT_SIGNALS.size()> installed{};
    // Stays null when the constructor gave up, which tells the destructor there is nothing to
    // undo.
    QSocketNotifier* notifier = nullptr;
};

QuitRequests::QuitRequests(QObject* parent)
    : QObject(parent)
    , m_native(std::make_unique<Native>())
{
    if (wakeFds[0] != -1) {
        qCWarning(lcQuit) << "quit requests are already handled";
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, wakeFds) != 0) {
        qCWarning(lcQuit) << "no quit on signals:" << qt_error_string(errno);
        wakeFds[0] = wakeFds[1] = -1;
        return;
    }
    m_native->notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, this);
    connect(m_native->notifier, &QSocketNotifier::activated, this, [this] {
        // Empties the socket first, so several waiting bytes end in one signal; the non-blocking
        // read fails once nothing is left.
        std::array<char, 64> drained{};
        while (::read(wakeFds[0], drained.data(), drained.size()) > 0)
            ;
        emit quitRequested();
    });

    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < QUIT_SIGNALS.size(); ++i) {
        struct sigaction& previous = m_native->previous[i];
        // With a null new action the call only reads the present one.
        if (::sigaction(QUIT_SIGNALS[i], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        m_native->installed[i] = ::sigaction(QUIT_SIGNALS[i], &action, nullptr) == 0;
    }
}

QuitRequests::~QuitRequests()
{
    if (!m_native->notifier)
        return;
    for (std::size_t i = 0; i < QUIT_SIGNALS.size(); ++i) {
        if (m_native->installed[i])
            ::sigaction(QUIT_SIGNALS[i], &m_native->previous[i], nullptr);
    }
    delete m_native->notifier;
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    wakeFds[0] = wakeFds[1] = -1;
}

} // namespace mirvo::platform
