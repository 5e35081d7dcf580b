/*
 * Keeps one running instance per data folder and lets a later start ask it to raise its window.
 * acquire takes a lock on a file in the folder and then listens on a Unix socket beside it; serve
 * moves that socket onto an executor, where a connection sends one request line and gets an answer
 * if the callback agrees. hand_over is the client side, for a start whose acquire came back empty.
 * Connections made between acquire and serve wait in the listen backlog.
 */
#include "lib/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include <asio/local/stream_protocol.hpp>
#include <asio/post.hpp>
#include <asio/read_until.hpp>
#include <asio/streambuf.hpp>
#include <asio/strand.hpp>
#include <asio/write.hpp>

#include "base/logging.hpp"
#include "base/os_error.hpp"

namespace quillpane::instance {
namespace {

namespace fs = std::filesystem;
using Local = asio::local::stream_protocol;

// Both texts are compared whole, newline included, so the two sides must agree on every byte.
constexpr const char* kRequest = "raise\n";
constexpr const char* kAnswer = "ok\n";
// Caps the read buffer: a peer that sends 256 bytes without a newline makes the read fail, and its
// connection is dropped.
constexpr std::size_t kMaxRequestBytes = 256;

auto log() { return logging::get("quillpane_lib::instance"); }

// The socket's address through the folder's descriptor: socket paths are
// limited to 107 bytes, data folders are not.
sockaddr_un socket_address(int dir_fd) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // With descriptor 7 the path is "/proc/self/fd/7/" plus the file name, however deep the folder
  // lies. It resolves only while dir_fd is open, so the caller keeps it open through bind or
  // connect.
  const std::string path = "/proc/self/fd/" + std::to_string(dir_fd) + "/" + kSocketFileName;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Whether the other end of a connected socket runs as our user.
bool peer_is_us(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  // If the credentials cannot be read, the peer counts as someone else.
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Call only with the lock held, since it deletes the socket file. The deletion has to come before
// bind, which fails on a name that already exists.
Result<UniqueFd> listen_on(int dir_fd) {
  // We hold the lock: a socket file left there belongs to an instance that ended.
  ::unlinkat(dir_fd, kSocketFileName, 0);
  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener) return err(os_error(errno));
  const sockaddr_un address = socket_address(dir_fd);
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return err(os_error(errno));
  // Done before listen: until then connections are refused, so no peer gets in under the wider
  // mode bind may have left.
  if (::fchmodat(dir_fd, kSocketFileName, 0600, 0) != 0) return err(os_error(errno));
  if (::listen(listener.get(), 16) != 0) return err(os_error(errno));
  return listener;
}

}  // namespace

// Owned through shared_ptr. Pending handlers hold a reference, so the server outlives the
// InstanceLock that started it until the last of them has run.
struct InstanceLock::Server : std::enable_shared_from_this<Server> {
  // On a strand: the acceptor and its sockets are used by one thread at a time.
  Server(const asio::any_io_executor& executor, std::function<bool()> on_request)
      : acceptor(asio::make_strand(executor)), on_request(std::move(on_request)) {}

  void accept() {
    acceptor.async_accept([self = shared_from_this()](const std::error_code& error, Local::socket peer) {
      // The is_open check catches an accept that completed just before the close: its error is not
      // operation_aborted, yet the loop must end.
      if (error == asio::error::operation_aborted || !self->acceptor.is_open()) return;
      if (!error) self->answer(std::move(peer));
      // The next accept starts without waiting for the exchange, so a peer that is slow to send
      // its line does not hold up others.
      self->accept();
    });
  }

  void answer(Local::socket peer) {
    if (!peer_is_us(peer.native_handle())) {
      log()->warn("Ignored an instance request from another user");
      return;
    }
    // Held by the handlers of the read and the write. When the last one lets go, the socket
    // closes, which the other side sees as the end of the stream.
    struct Exchange {
      explicit Exchange(Local::socket peer) : socket(std::move(peer)) {}
      Local::socket socket;
      asio::streambuf buffer{kMaxRequestBytes};
    };
    auto exchange = std::make_shared<Exchange>(std::move(peer));
    asio::async_read_until(exchange->socket, exchange->buffer, '\n',
                           [self = shared_from_this(), exchange](const std::error_code& error, std::size_t size) {
                             if (error) return;
                             // size runs up to and including the newline, 6 for "raise\n"; the
                             // buffer may hold further bytes, which are left out of the
                             // comparison.
                             std::string line(asio::buffers_begin(exchange->buffer.data()),
                                              asio::buffers_begin(exchange->buffer.data()) + size);
                             if (line != kRequest) return;
                             log()->info("Another start asked this instance to raise its window");
                             // Refusing sends nothing and closes the connection; hand_over then
                             // reads end of stream and returns false.
                             if (!self->on_request()) return;
                             asio::async_write(exchange->socket, asio::buffer(kAnswer, std::strlen(kAnswer)),
                                               [exchange](const std::error_code&, std::size_t) {});
                           });
  }

  Local::acceptor acceptor;
  std::function<bool()> on_request;
};

// Has three outcomes: an error when the folder or lock file cannot be used, an empty optional when
// another instance holds the lock, and otherwise the lock, with or without a listening socket.
Result<std::optional<InstanceLock>> InstanceLock::acquire(const fs::path& data_dir) {
  auto failed = [&](const std::string& why) {
    return err("Failed to take the instance lock in " + data_dir.string() + ": " + why);
  };
  std::error_code ec;
  fs::create_directories(data_dir, ec);
  if (ec) return failed(ec.message());
  UniqueFd dir(::open(data_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return failed(os_error(errno));
  // The lock on the file, not its existence, marks a running instance. The kernel drops the lock
  // once its descriptors are closed, even after a crash, so a file left behind does no harm.
  UniqueFd lock(::openat(dir.get(), kLockFileName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) return failed(os_error(errno));
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return std::optional<InstanceLock>();
    return failed(os_error(errno));
  }
  // Must follow the lock: listen_on removes the socket file, which would cut off an instance that
  // is still running.
  auto listener = listen_on(dir.get());
  if (!listener) {
    // Still the one instance; later starts will say that it does not answer.
    log()->warn("Cannot listen for other starts in {}: {}", data_dir.string(), listener.error());
    return std::optional<InstanceLock>(InstanceLock(std::move(lock), UniqueFd()));
  }
  return std::optional<InstanceLock>(InstanceLock(std::move(lock), std::move(listener).value()));
}

InstanceLock::InstanceLock(InstanceLock&&) noexcept = default;
InstanceLock& InstanceLock::operator=(InstanceLock&&) noexcept = default;

InstanceLock::~InstanceLock() { stop_serving(); }

void InstanceLock::stop_serving() {
  listener_.reset();
  // Nothing was served, or this object was moved from and the server now belongs to another
  // InstanceLock.
  if (!server_) return;
  // The acceptor belongs to its executor's threads: close it there.
  asio::post(server_->acceptor.get_executor(), [server = server_] {
    std::error_code ignored;
    server->acceptor.close(ignored);
  });
}

void InstanceLock::serve(const asio::any_io_executor& executor, std::function<bool()> on_request) {
  // Does nothing when acquire could not listen or when serving has already begun.
  if (!listener_ || server_) return;
  server_ = std::make_shared<Server>(executor, std::move(on_request));
  std::error_code ec;
  // release gives the descriptor up to the acceptor, which closes it from now on.
  server_->acceptor.assign(Local(), listener_.release(), ec);
  if (ec) {
    log()->warn("Cannot serve other starts: {}", ec.message());
    return;
  }
  // Posted so that the first accept also runs on the strand; on_request is later called from
  // there, not from the thread that called serve.
  asio::post(server_->acceptor.get_executor(), [server = server_] { server->accept(); });
}

// True means the running instance agreed to raise its window. False means nobody is listening or
// the other side closed without answering. An error means an instance seems to be there but could
// not be reached or did not answer properly.
Result<bool> hand_over(const fs::path& data_dir, std::chrono::milliseconds timeout) {
  auto failed = [&](const std::string& why) {
    return err("QuillPane is already running for " + data_dir.string() + " but did not answer: " + why);
  };
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto left_ms = [&] {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // One deadline covers all the waits: with a 2000 ms timeout and 1500 ms gone, poll gets 500.
    // The floor of 0 matters because poll takes a negative timeout as no limit.
    return static_cast<int>(std::max<long>(0, left.count()));
  };
  UniqueFd dir(::open(data_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return failed(os_error(errno));
  const sockaddr_un address = socket_address(dir.get());

  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return failed(os_error(errno));
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Starting before it listens, or ending after it stopped.
    if (errno == ENOENT || errno == ECONNREFUSED) return false;
    return failed(os_error(errno));
  }
  if (!peer_is_us(socket.get())) return failed("its socket belongs to another user");

  const std::size_t length = std::strlen(kRequest);
  // MSG_NOSIGNAL turns a closed connection into an error return; otherwise SIGPIPE could end this
  // process.
  if (::send(socket.get(), kRequest, length, MSG_NOSIGNAL) != static_cast<ssize_t>(length))
    return failed(os_error(errno));
  std::string answer;
  // A stream may deliver the answer in pieces, such as "o" and then "k\n", so chunks are collected
  // until a newline arrives.
  while (answer.find('\n') == std::string::npos) {
    pollfd readable{socket.get(), POLLIN, 0};
    const int ready = ::poll(&readable, 1, left_ms());
    // Interrupted by a signal: go round again with the time left worked out anew.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return failed("no answer in time");
    char chunk[64];
    const ssize_t n = ::recv(socket.get(), chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // it is ending
    answer.append(chunk, static_cast<std::size_t>(n));
  }
  // Compares everything received, so extra bytes after the newline count as an unexpected answer
  // too.
  if (answer != kAnswer) return failed("an unexpected answer");
  return true;
}

}  // namespace quillpane::instance
