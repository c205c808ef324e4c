/*
 * Starts a real indiserver for one test and stops it again. The constructor picks a free loopback
 * port, launches indiserver with the given drivers and a temporary folder as HOME and working
 * directory, and polls until the port accepts a connection, making up to five attempts. Its stdout
 * is discarded and its stderr goes to server.log in that folder. Callers check Available before
 * constructing and Running afterwards, since the constructor reports no failure. The destructor
 * calls Stop, which kills the server's whole process group.
 */
#pragma once

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orbicap::test {

// A real indiserver for one test: a free loopback port, the drivers asked
// for, a home folder of its own (no saved configuration leaks in), and a stop
// that takes the server and its driver processes down.
class IndiServerProcess {
public:
    // Looks up indiserver and every named driver with findExecutable; any one missing makes the
    // whole set unavailable.
    static bool Available(const QStringList& drivers) {
        if (QStandardPaths::findExecutable(QStringLiteral("indiserver")).isEmpty())
            return false;
        for (const QString& driver : drivers)
            if (QStandardPaths::findExecutable(driver).isEmpty())
                return false;
        return true;
    }

    explicit IndiServerProcess(const QStringList& drivers) {
        // FreePort closes its socket before the server binds, so another process may take the port
        // in between; each retry stops the previous server and draws a new port.
        for (int attempt = 0; attempt < 5 && !Accepts(); ++attempt) {
            Stop();
            port_ = FreePort();
            process_.setProgram(QStringLiteral("indiserver"));
            process_.setArguments(
                QStringList{"-p", QString::number(port_), "-u", home_.filePath("indiserver.sock")} +
                drivers);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), home_.path());
            process_.setProcessEnvironment(env);
            process_.setWorkingDirectory(home_.path());
            process_.setStandardOutputFile(QProcess::nullDevice());
            process_.setStandardErrorFile(home_.filePath("server.log"));
            // A session of its own, so that the stop reaches the drivers too.
            process_.setChildProcessModifier([] { ::setsid(); });
            process_.start();
            process_.waitForStarted(10000);
            // Polls every 100 ms, at most 200 times (about 20 s), and gives up early if the
            // process exits.
            for (int i = 0; i < 200 && process_.state() == QProcess::Running && !Accepts(); ++i)
                QThread::msleep(100);
        }
    }

    ~IndiServerProcess() { Stop(); }

    bool Running() const { return process_.state() == QProcess::Running && Accepts(); }
    int Port() const { return port_; }

private:
    // The address is zero-initialised, so sin_port is 0 and bind lets the kernel choose a port,
    // which getsockname then reads back.
    static int FreePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(s);
        return ntohs(address.sin_port);
    }

    // A port of 0 means no server was started yet; otherwise a successful loopback connect counts
    // as accepting.
    bool Accepts() const {
        if (port_ == 0)
            return false;
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_));
        const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(s);
        return ok;
    }

    void Stop() {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(-static_cast<pid_t>(process_.processId()), SIGKILL);
            process_.waitForFinished(5000);
        }
    }

    QTemporaryDir home_;
    QProcess process_;
    int port_ = 0;
};

} // namespace orbicap::test
