#include "support/LocalHttpServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
// One certificate for the process, trusted by its Qt from then on.
const QTemporaryDir &certificateFolder()
{
    static const QTemporaryDir folder;
    // As static locals, the folder and the lambda's result are made once, on the first call; later
    // servers reuse the same files.
    static const bool made = [] {
        QProcess openssl;
        openssl.start(
            QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
             QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
             QStringLiteral("-keyout"), folder.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
             folder.filePath(QStringLiteral("certificate.pem"))});
        // A timeout after 60 s, a crash or a nonzero exit all count as failure; this is only
        // printed, and the folder is returned either way.
        if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
            std::fprintf(stderr, "openssl could not make the test certificate\n");
            return false;
        }
        // Copies the default, adds the certificate as a CA and stores it back, so connections that
        // take the default configuration afterwards accept this server.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificates(folder.filePath(QStringLiteral("certificate.pem")));
        QSslConfiguration::setDefaultConfiguration(configuration);
        return true;
    }();
    // The flag exists only to make the initializer run.
    Q_UNUSED(made);
    return folder;
}
#endif

} // namespace

bool LocalHttpServer::tlsAvailable()
{
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    return true;
#else
    return false;
#endif
}

// When TLS is asked for but unavailable, m_tls stays false, so url() gives http to match the plain
// server made below.
LocalHttpServer::LocalHttpServer(Tls tls) : m_tls(tls == Tls::On && tlsAvailable())
{
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    if (m_tls) {
        const QTemporaryDir &folder = certificateFolder();
        m_server = std::make_unique<httplib::SSLServer>(
            QFile::encodeName(folder.filePath(QStringLiteral("certificate.pem"))).constData(),
            QFile::encodeName(folder.filePath(QStringLiteral("key.pem"))).constData());
    }
#endif
    if (!m_server)
        m_server = std::make_unique<httplib::Server>();
    // Each connection serves a single request and then closes.
    m_server->set_keep_alive_max_count(1);
}

LocalHttpServer::~LocalHttpServer()
{
    // Set before stop() so that a handler looping in stall() notices it and returns, letting the
    // join below finish.
    m_stopping = true;
    m_server->stop();
    // There is no thread to join when start() was never called.
    if (m_thread.joinable())
        m_thread.join();
}

void LocalHttpServer::start()
{
    // The port is known before the thread starts, so url() is right as soon as start() returns.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() is ignored until the accept loop runs.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

QString LocalHttpServer::url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port)
        .arg(path);
}

void LocalHttpServer::stall(int milliseconds) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // For example, stall(1000) returns after about a second, or about 10 ms after destruction
    // begins.
    while (!m_stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
