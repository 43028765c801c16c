// A pseudo-terminal pair for screen tests: the code under test writes to the
// slave, the test reads what it sent from the master and types keys there.
//
// The slave starts with the kernel's default termios: ECHO, ICANON and
// OPOST|ONLCR are on, so "\n" written to the slave reads back as "\r\n" and
// bytes typed on the master are echoed back to it. Code under test switches
// the slave to raw mode itself; tests that need byte-exact transfer without
// such code call make_slave_raw() first.
//
// Both descriptors are close-on-exec. A child process should dup2() the
// slave onto its standard descriptors (dup2 clears close-on-exec), and the
// parent should then call close_slave() so that reads from the master end
// once the child has exited and the slave is closed everywhere.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qe::test {

class Pty {
public:
    // Opens the pair with the given window size; throws std::system_error.
    Pty(int rows, int cols);
    ~Pty();
    Pty(Pty&& other) noexcept;
    Pty& operator=(Pty&& other) noexcept;
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    int master_fd() const { return master_; }
    int slave_fd() const { return slave_; }  // -1 after close_slave()
    const std::string& slave_name() const { return slave_name_; }

    void close_slave();
    void make_slave_raw();

    // Reads from the master until bytes have arrived and none follow for
    // quiet_ms, or until timeout_ms has passed, or the slave side is closed
    // everywhere. Returns what was read, possibly nothing.
    std::string read_available(int timeout_ms, int quiet_ms = 50);

    // Reads until done(everything read so far) holds, timeout_ms has passed
    // or the slave side is closed everywhere. Returns everything read.
    std::string read_until(const std::function<bool(const std::string&)>& done,
                           int timeout_ms);

    // Types bytes to the program on the slave side; throws if the slave's
    // input queue stays full for seconds.
    void write_master(std::string_view bytes);

    // Sets the window size; the slave's foreground process group gets SIGWINCH.
    void resize(int rows, int cols);

private:
    bool wait_readable(int timeout_ms);
    bool read_chunk(std::string& out);
    void close_all() noexcept;

    int master_ = -1;
    int slave_ = -1;
    std::string slave_name_;
};

}  // namespace qe::test
