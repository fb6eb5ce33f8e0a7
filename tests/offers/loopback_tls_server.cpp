#include "offers/loopback_tls_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brindle::offers::testing {
namespace {

SSL_CTX* make_context(std::string& why) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    SSL_CTX* ctx = nullptr;
    X509_EXTENSION* names = nullptr;
    if (!key || !cert) {
        why = "cannot make a key";
    } else {
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        char alt[] = "IP:127.0.0.1,DNS:localhost";
        names = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, alt);
        if (!names || !X509_add_ext(cert, names, -1) || !X509_sign(cert, key, EVP_sha256())) {
            why = "cannot make a certificate";
        } else {
            ctx = SSL_CTX_new(TLS_server_method());
            if (!ctx || SSL_CTX_use_certificate(ctx, cert) != 1 || SSL_CTX_use_PrivateKey(ctx, key) != 1) {
                why = "cannot set up TLS";
                SSL_CTX_free(ctx);
                ctx = nullptr;
            }
        }
    }
    X509_EXTENSION_free(names);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ctx;
}

}  // namespace

std::unique_ptr<LoopbackTlsServer> LoopbackTlsServer::Start(std::string& why) {
    std::unique_ptr<LoopbackTlsServer> server(new LoopbackTlsServer);
    SSL_CTX* ctx = make_context(why);
    if (!ctx) return nullptr;
    server->ctx_ = ctx;
    server->listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    if (server->listener_ < 0 || ::bind(server->listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(server->listener_, 4) != 0 ||
        ::getsockname(server->listener_, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
        why = "cannot listen on 127.0.0.1";
        return nullptr;
    }
    server->port_ = ntohs(addr.sin_port);
    LoopbackTlsServer* self = server.get();
    server->thread_ = std::thread([self] { self->Serve(); });
    return server;
}

LoopbackTlsServer::~LoopbackTlsServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

void LoopbackTlsServer::Serve() {
    while (!stop_) {
        pollfd fd{listener_, POLLIN, 0};
        if (::poll(&fd, 1, 50) <= 0) continue;
        int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) continue;
        // Bounded: a client that stalls the handshake cannot hold the server.
        timeval limit{2, 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
        SSL_set_fd(ssl, connection);
        if (SSL_accept(ssl) == 1) {
            ++completed_;
            char request[4096];
            SSL_read(ssl, request, sizeof request);
            const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecret";
            SSL_write(ssl, answer, sizeof answer - 1);
            SSL_shutdown(ssl);
        }
        ERR_clear_error();
        SSL_free(ssl);
        ::close(connection);
    }
}

}  // namespace brindle::offers::testing
