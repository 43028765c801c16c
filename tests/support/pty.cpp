/*
 * Opens a pseudo-terminal pair and moves bytes through its master end without waiting forever.
 * Both read loops ask wait_readable() whether to read and read_chunk() whether the slave side is
 * still open, against one deadline fixed at the start. A closed descriptor is kept as -1, which
 * lets closing be repeated and a moved-from object be destroyed. Failed system calls throw
 * std::system_error.
 */
#include "support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace qe::test {

namespace {

using Clock = std::chrono::steady_clock;

// How long write_master waits for room in the slave's input queue.
constexpr int WRITE_TIMEOUT_MS = 5000;

// Takes the cause from errno, so nothing that may change errno can come between the failed call
// and this one.
[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Milliseconds left until `deadline`, rounded up so that a wait that ends
// early by a fraction does not turn into a busy loop.
int ms_until(Clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    // With 0.4 ms left this gives 1; a deadline already past gives 0, with which poll() only looks
    // and returns.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void set_size(int fd, int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    if (ioctl(fd, TIOCSWINSZ, &size) < 0) fail("TIOCSWINSZ");
}

}  // namespace

Pty::Pty(int rows, int cols) {
    // A constructor that throws gets no destructor call, so the descriptors opened so far must be
    // closed here.
    try {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0) fail("posix_openpt");
        if (fcntl(master_, F_SETFD, FD_CLOEXEC) < 0) fail("fcntl");
        // Non-blocking so a read after poll() can never hang.
        if (fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK) < 0)
            fail("fcntl");
        // The slave cannot be opened until the master has been granted and unlocked.
        if (grantpt(master_) < 0) fail("grantpt");
        if (unlockpt(master_) < 0) fail("unlockpt");
        char name[128];
        if (int err = ptsname_r(master_, name, sizeof name); err != 0) {
            // ptsname_r returns its error number, while fail() reads errno.
            errno = err;
            fail("ptsname_r");
        }
        slave_name_ = name;
        // While this descriptor stays open the master sees no hangup, so reads cannot end early
        // before a child has opened the slave.
        slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0) fail("open pty slave");
        set_size(master_, rows, cols);
    } catch (...) {
        close_all();
        throw;
    }
}

Pty::~Pty() { close_all(); }

Pty::Pty(Pty&& other) noexcept
    : master_(std::exchange(other.master_, -1)),
      slave_(std::exchange(other.slave_, -1)),
      slave_name_(std::move(other.slave_name_)) {}

Pty& Pty::operator=(Pty&& other) noexcept {
    // Without this check a self-move would close the pair and keep nothing.
    if (this != &other) {
        close_all();
        master_ = std::exchange(other.master_, -1);
        slave_ = std::exchange(other.slave_, -1);
        slave_name_ = std::move(other.slave_name_);
    }
    return *this;
}

void Pty::close_all() noexcept {
    close_slave();
    if (master_ >= 0) close(master_);
    master_ = -1;
}

void Pty::close_slave() {
    if (slave_ >= 0) close(slave_);
    // The kernel may give the same number to another file, which a second close would then shut.
    slave_ = -1;
}

// Turns off echo, line editing and output processing, so "\n" is no longer read back as "\r\n".
// The slave must still be open here, or tcgetattr fails and this throws.
void Pty::make_slave_raw() {
    termios mode{};
    if (tcgetattr(slave_, &mode) < 0) fail("tcgetattr");
    cfmakeraw(&mode);
    if (tcsetattr(slave_, TCSANOW, &mode) < 0) fail("tcsetattr");
}

// True when the master is readable or hung up, or when poll() was
// interrupted (the caller's read then simply finds nothing).
bool Pty::wait_readable(int timeout_ms) {
    // poll() reports a hangup without being asked, so POLLIN is enough to wake for both.
    pollfd pfd{master_, POLLIN, 0};
    const int n = poll(&pfd, 1, timeout_ms);
    if (n < 0 && errno != EINTR) fail("poll");
    return n != 0;
}

// Appends what one read() gives; false once the slave is closed everywhere
// (Linux reports that as EIO on the master).
bool Pty::read_chunk(std::string& out) {
    char buf[4096];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
        out.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    if (n == 0 || errno == EIO) return false;
    // Nothing was read, but the slave may still write, so the caller goes round again.
    if (errno == EINTR || errno == EAGAIN) return true;
    fail("read pty master");
}

std::string Pty::read_available(int timeout_ms, int quiet_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string out;
    for (;;) {
        int wait = ms_until(deadline);
        // The first bytes may take the whole timeout, later ones only quiet_ms. With 1000 and 50,
        // output at 200 and 230 ms returns at about 280 ms; output first seen at 980 ms leaves a
        // wait of 20.
        if (!out.empty() && quiet_ms < wait) wait = quiet_ms;
        if (!wait_readable(wait)) {
            if (!out.empty() || Clock::now() >= deadline) return out;
            continue;
        }
        // The deadline is checked after a successful read too, or a program that never stops
        // writing would hold the loop.
        if (!read_chunk(out) || Clock::now() >= deadline) return out;
    }
}

std::string Pty::read_until(const std::function<bool(const std::string&)>& done,
                            int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string out;
    // done sees all the text so far, so a match split over two reads is found. It may fail to hold
    // for the returned text after a timeout or hangup, which the caller has to check.
    while (!done(out)) {
        if (!wait_readable(ms_until(deadline))) {
            if (Clock::now() >= deadline) break;
            continue;
        }
        if (!read_chunk(out) || Clock::now() >= deadline) break;
    }
    return out;
}

void Pty::write_master(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            // The queue may take only a part: if 3 of 10 bytes go in, the other 7 are tried next.
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) fail("write pty master");
        pollfd pfd{master_, POLLOUT, 0};
        // The limit applies to each wait, not to the whole call, so a long text may take longer as
        // long as room keeps appearing.
        const int ready = poll(&pfd, 1, WRITE_TIMEOUT_MS);
        if (ready < 0 && errno != EINTR) fail("poll");
        if (ready == 0) throw std::runtime_error("pty input queue stays full");
    }
}

void Pty::resize(int rows, int cols) { set_size(master_, rows, cols); }

}  // namespace qe::test
