// A real HTTP server on 127.0.0.1 for network tests: cpp-httplib on a free
// port, listening in a thread of its own from start() until destruction.
// Made with Tls::On it speaks https with a certificate for 127.0.0.1 made
// for this test process (by the openssl tool), which the process's Qt then
// trusts.
// Handlers that wait (a stalled server) poll stopping() so that the
// destructor never waits longer than one poll.
#pragma once

#include <httplib.h>

#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class LocalHttpServer
{
public:
    enum class Tls { Off, On };

    // Whether this build's cpp-httplib speaks TLS (the Windows build's has no
    // OpenSSL); without it Tls::On makes a plain server.
    static bool tlsAvailable();

    explicit LocalHttpServer(Tls tls = Tls::Off);
    ~LocalHttpServer();

    // Register handlers here before start().
    httplib::Server &routes() { return *m_server; }
    void start();

    QString url(const QString &path) const;
    int port() const { return m_port; }
    bool stopping() const { return m_stopping; }
    // Sleeps in short steps until the server stops or the time is up.
    void stall(int milliseconds) const;

private:
    std::unique_ptr<httplib::Server> m_server;
    bool m_tls = false;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    int m_port = 0;
};
