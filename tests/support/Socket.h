// The few socket calls the loopback test servers make, on POSIX and on Windows (Winsock). A socket
// is an int on both: Winsock's handles fit, and OpenSSL's SSL_set_fd takes them that way.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN  // no wincrypt.h: its X509_NAME would hide OpenSSL's
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <stdexcept>

namespace quintaro::test {

// A listening TCP socket on 127.0.0.1 with an ephemeral port; -1 when there is none.
inline int ListenOnLoopback(int* port) {
#ifdef _WIN32
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) return -1;
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return -1;
  const int fd = static_cast<int>(s);
#else
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
#endif
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
#ifdef _WIN32
    ::closesocket(static_cast<SOCKET>(fd));
#else
    ::close(fd);
#endif
    return -1;
  }
  *port = ntohs(addr.sin_port);
  return fd;
}

inline void CloseSocket(int fd) {
#ifdef _WIN32
  ::closesocket(static_cast<SOCKET>(fd));
#else
  ::close(fd);
#endif
}

// A connection accepted within `wait_ms`, with send and receive timeouts of `timeout_s`; -1 if none came.
inline int AcceptWithin(int listen_fd, int wait_ms, int timeout_s) {
#ifdef _WIN32
  WSAPOLLFD p{static_cast<SOCKET>(listen_fd), POLLRDNORM, 0};
  if (::WSAPoll(&p, 1, wait_ms) <= 0) return -1;
  SOCKET s = ::accept(static_cast<SOCKET>(listen_fd), nullptr, nullptr);
  if (s == INVALID_SOCKET) return -1;
  const DWORD ms = static_cast<DWORD>(timeout_s) * 1000;
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
  ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
  return static_cast<int>(s);
#else
  pollfd p{listen_fd, POLLIN, 0};
  if (::poll(&p, 1, wait_ms) <= 0) return -1;
  const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return -1;
  timeval tv{timeout_s, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  return fd;
#endif
}

// A client that gives up mid-answer must not kill the test process: on POSIX, SIGPIPE stays
// pending on the calling thread and the write just fails. Windows raises no such signal.
inline void IgnoreBrokenPipesOnThisThread() {
#ifndef _WIN32
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
#endif
}

}  // namespace quintaro::test
