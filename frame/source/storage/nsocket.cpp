/*
 * Wraps a system socket so that one thread can close it while others are blocked in calls on it.
 * An NSocket and its clones share one Handle; their system calls run through Handle::use, which
 * counts them as users and so keeps the descriptor number open until they return. A default-made
 * NSocket has no Handle until create succeeds, and most calls then simply fail. Addresses and
 * ports are passed in host byte order and converted here.
 */
#include "storage/nsocket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>

#include "base/classfactory.h"
#include "base/fthread.h"

namespace Kestrovan {

namespace {

// Gives a socket without a descriptor; create must follow before it can be used.
FObject* createSocket() {
    return new NSocket;
}

}  // namespace

MetaClass NSocket::metaClass("NSocket", &createSocket, nullptr, &CmObject::metaClass);

// The descriptor with its flags, shared by a socket and its clones. Calls on
// the descriptor count as users; close shuts the connection down at once
// (which wakes the users) and the last user out closes the descriptor.
class NSocket::Handle {
public:
    // The flag must match the descriptor's real mode, as connect chooses its path by it.
    explicit Handle(int descriptor, bool nonBlocking)
        : nonBlocking(nonBlocking), descriptor(descriptor) {}
    ~Handle() { close(); }

    // The descriptor for one call, or -1 when there is none or it is closed.
    int acquire() {
        std::lock_guard<std::mutex> guard(lock);
        if (closed || descriptor < 0)
            return -1;
        // From here until release the descriptor cannot be closed. Otherwise the system could give
        // the same number to another file while this call still uses it.
        users++;
        return descriptor;
    }
    void release() {
        std::lock_guard<std::mutex> guard(lock);
        // Say one thread waits in recv (users 1) when another closes the socket: close shuts the
        // connection down but leaves the descriptor open. The recv returns, users drops to 0 here,
        // and only now is the descriptor closed.
        if (--users == 0 && closed)
            closeDescriptor();
    }
    void close() {
        std::lock_guard<std::mutex> guard(lock);
        // A second close does nothing, which lets the destructor and clones that share the handle
        // call it freely.
        if (closed)
            return;
        closed = true;
        if (descriptor >= 0)
            ::shutdown(descriptor, SHUT_RDWR);
        // A connect under way waits on its wake as well as on the socket.
        if (connectWake >= 0) {
            // An eventfd takes exactly eight bytes per write; the added 1 makes it readable and
            // ends the poll in awaitConnect.
            uint64_t one = 1;
            [[maybe_unused]] ssize_t written = ::write(connectWake, &one, sizeof one);
        }
        if (users == 0)
            closeDescriptor();
    }

    // Connects a blocking socket so that close ends the wait: the connect
    // runs without blocking and its end is awaited together with a wake
    // that close signals. There is no time limit; a non-blocking socket
    // answers at once, as the system does.
    int connect(const sockaddr* address, socklen_t length) {
        return use([&](int fd) {
            if (nonBlocking.load()) {
                int result;
                while ((result = ::connect(fd, address, length)) < 0 && errno == EINTR) {
                }
                return result;
            }
            // Opened before the connect starts, so that a close at any later moment finds a wake
            // to signal.
            int wake = openWake();
            if (wake < 0)
                return -1;
            int on = 1;
            int off = 0;
            ::ioctl(fd, FIONBIO, &on);
            // May succeed or fail at once, for instance on a refused local connect; only a connect
            // still under way goes on to the wait.
            int result = ::connect(fd, address, length);
            // Interrupted, the connect goes on in the background as one that
            // is in progress.
            if (result < 0 && (errno == EINPROGRESS || errno == EINTR))
                result = awaitConnect(fd, wake);
            // Putting the socket back into blocking mode and closing the wake can both change
            // errno, which the caller needs from the connect.
            int saved = errno;
            ::ioctl(fd, FIONBIO, &off);
            closeWake();
            errno = saved;
            return result;
        });
    }

    // Atomic because it is read and set without the lock. It records the mode asked for, so the
    // switch to non-blocking during a connect does not show in it.
    std::atomic<bool> nonBlocking;
    // Between close and the release of the last user, this is true while hasDescriptor is still
    // true as well; a caller that needs a usable socket has to ask both.
    bool isClosed() {
        std::lock_guard<std::mutex> guard(lock);
        return closed;
    }
    bool hasDescriptor() {
        std::lock_guard<std::mutex> guard(lock);
        return descriptor >= 0;
    }
    // The caller is not counted as a user, so the number may be closed at any time after the
    // return. Calls that can block belong in use.
    int openDescriptor() {
        std::lock_guard<std::mutex> guard(lock);
        return closed ? -1 : descriptor;
    }

    // Runs the call with the descriptor kept open; -1 and EBADF without one.
    template <class Call>
    auto use(Call call) -> decltype(call(0)) {
        int fd = acquire();
        if (fd < 0) {
            errno = EBADF;
            return -1;
        }
        // Runs without the lock held; otherwise close could not get in while the call blocks.
        auto result = call(fd);
        // Release may close the descriptor and change errno, so the value of the call is put back
        // afterwards.
        int saved = errno;
        release();
        errno = saved;
        return result;
    }

private:
    // The wake of a connect, or -1 (and ECONNABORTED) when the socket is
    // closed already.
    int openWake() {
        std::lock_guard<std::mutex> guard(lock);
        // Close may have come between acquire and this point. It found no wake to signal then, so
        // the connect must stop here.
        if (closed) {
            errno = ECONNABORTED;
            return -1;
        }
        if (connectWake < 0)
            connectWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (connectWake < 0)
            return -1;
        return connectWake;
    }
    void closeWake() {
        // Under the lock, so that close never writes to a wake that has just been closed and whose
        // number may be in use again.
        std::lock_guard<std::mutex> guard(lock);
        if (connectWake >= 0)
            ::close(connectWake);
        connectWake = -1;
    }
    // Returns 0 once connected, or -1 with errno set, in the same way as a blocking connect.
    static int awaitConnect(int fd, int wake) {
        pollfd entries[2] = {{fd, POLLOUT, 0}, {wake, POLLIN, 0}};
        int ready;
        while ((ready = ::poll(entries, 2, -1)) < 0 && errno == EINTR) {
        }
        if (ready < 0)
            return -1;
        // Looked at first: close also shuts the socket down, so both entries may be ready, and the
        // caller should see the abort rather than a socket error.
        if (entries[1].revents) {
            errno = ECONNABORTED;
            return -1;
        }
        // The socket becomes writable when the connect succeeds and also when it fails; only
        // SO_ERROR tells the two apart, with 0 for success.
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            return -1;
        if (error != 0) {
            errno = error;
            return -1;
        }
        return 0;
    }

    // The caller holds the lock. Setting -1 keeps the number from being closed twice.
    void closeDescriptor() {
        if (descriptor >= 0)
            ::close(descriptor);
        descriptor = -1;
    }

    // Guards the four fields below; nonBlocking is outside it.
    std::mutex lock;
    int descriptor;
    bool closed = false;
    int users = 0;
    int connectWake = -1;
};

NSocket::NSocket() = default;

// Takes over the descriptor, which the handle closes in the end. It is assumed to be in blocking
// mode; a negative one leaves the socket without a handle.
NSocket::NSocket(int32 acceptedDescriptor)
    : handle(acceptedDescriptor >= 0 ? std::make_shared<Handle>(acceptedDescriptor, false)
                                     : nullptr) {}

// Shares the handle instead of duplicating the descriptor, so closing either socket closes both,
// and a change of mode shows in both. A later create on one of them gives only that one a new
// handle.
NSocket::NSocket(const NSocket& other)
    : CmObject(), handle(other.handle), nonBlockingWish(other.nonBlockingWish) {}

NSocket::~NSocket() = default;

NSocket* NSocket::clone() const {
    return new NSocket(*this);
}

int32 NSocket::create(int32 domain, int32 type, int32 protocol) {
    // Read before the reset, because the mode lives in the handle while there is one. The new
    // socket then starts in the mode of the old.
    bool wish = isNonBlocking();
    // Gives up the old descriptor, which is closed here if no clone shares it. If making the new
    // one fails, the socket has none.
    handle.reset();
    // SOCK_CLOEXEC keeps the descriptor from being passed on to programs started with exec.
    int fd = ::socket(domain, type | SOCK_CLOEXEC, protocol);
    if (fd < 0)
        return kCreateFailed;
    handle = std::make_shared<Handle>(fd, false);
    if (wish)
        setNonBlocking(true);
    // The broken-pipe signal is kept away by sending with MSG_NOSIGNAL; the
    // system has no loopback option to set.
    return kOk;
}

bool NSocket::isValid() const {
    return handle && handle->hasDescriptor();
}

int32 NSocket::getDescriptor() const {
    return handle ? handle->openDescriptor() : -1;
}

bool NSocket::isClosed() const {
    return handle && handle->isClosed();
}

void NSocket::close() {
    if (handle)
        handle->close();
}

// Without a handle the wish is only remembered for create. With one, the flag changes only after
// the system has taken the new mode, so the two agree.
int32 NSocket::setNonBlocking(bool value) {
    if (!handle) {
        nonBlockingWish = value;
        return kOk;
    }
    int on = value ? 1 : 0;
    if (handle->use([&](int fd) { return ::ioctl(fd, FIONBIO, &on); }) != 0)
        return kNoDescriptor;
    handle->nonBlocking = value;
    return kOk;
}

bool NSocket::isNonBlocking() const {
    return handle ? handle->nonBlocking.load() : nonBlockingWish;
}

bool NSocket::waitReady(int32 direction, uint32 milliseconds) {
    if (!handle)
        return false;
    // Any direction other than reading or writing waits for urgent data.
    short events = direction == kReading ? POLLIN : direction == kWriting ? POLLOUT : POLLPRI;
    // poll takes a signed int, in which a negative value means no limit. A wait of 3000000000 ms
    // would turn negative, so it is cut to INT_MAX.
    int timeout = milliseconds == kWaitForever ? -1
                  : milliseconds == kNoWait    ? 0
                  : milliseconds > INT_MAX     ? INT_MAX
                                               : static_cast<int>(milliseconds);
    // An error or hang-up counts as ready for reading and writing, since the next call then
    // returns at once with the error or the end. For the exceptional direction only the urgent
    // event counts.
    short ready = POLLERR | POLLHUP;
    if (direction != kExceptional)
        ready |= events;
    else
        ready = events;
    int answer = handle->use([&](int fd) {
        pollfd entry{fd, events, 0};
        int result;
        // A signal starts the wait again with the full timeout, so the total can be longer than
        // asked.
        while ((result = ::poll(&entry, 1, timeout)) < 0 && errno == EINTR) {
        }
        return result > 0 ? static_cast<int>(entry.revents) : 0;
    });
    // The answer is 0 on a timeout and -1 without a descriptor. As -1 has all bits set, the test
    // for above 0 must come before the mask.
    return answer > 0 && (answer & ready) != 0;
}

// Returns the number of bytes taken, which can be less than length; the caller sends the rest. A
// null buffer is accepted only with length 0.
int32 NSocket::send(const void* buffer, int32 length) {
    if (!handle || length < 0 || (!buffer && length))
        return -1;
    return handle->use([&](int fd) {
        ssize_t sent;
        while ((sent = ::send(fd, buffer, length, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
        }
        return static_cast<int32>(sent);
    });
}

// Returns the number of bytes read, -1 on failure, and 0 when the peer has ended the connection or
// close has shut it down.
int32 NSocket::receive(void* buffer, int32 length) {
    if (!buffer || length < 0)
        return -1;
    // Cleared before the handle is looked at, so the bytes beyond those received are zero even
    // when the call fails.
    std::memset(buffer, 0, length);
    if (!handle)
        return -1;
    return handle->use([&](int fd) {
        ssize_t received;
        while ((received = ::recv(fd, buffer, length, 0)) < 0 && errno == EINTR) {
        }
        return static_cast<int32>(received);
    });
}

// Retry matters only for a non-blocking socket: it then tries every 20 ms until a connection comes
// or the socket is closed. A blocking socket waits inside the system call, which close ends.
NSocket* NSocket::accept(sockaddr* address, socklen_t* length, bool retry) {
    if (!handle)
        return nullptr;
    bool nonBlocking = isNonBlocking();
    if (nonBlocking && isClosed())
        return nullptr;
    int accepted;
    for (;;) {
        // Each try is a use of its own, so during the sleep no user holds the descriptor and close
        // can finish at once.
        accepted =
            handle->use([&](int fd) { return ::accept4(fd, address, length, SOCK_CLOEXEC); });
        if (accepted >= 0 || !nonBlocking || !retry)
            break;
        FThread::sleep(20);
        if (isClosed())
            return nullptr;
    }
    if (accepted < 0)
        return nullptr;
    // The socket may have been closed just as the connection came in; the connection is then
    // dropped, so that the caller gets null from a closed socket.
    if (nonBlocking && isClosed()) {
        ::close(accepted);
        return nullptr;
    }
    NSocket* made = new NSocket(accepted);
    // On Linux an accepted descriptor does not inherit the non-blocking mode, so it is set here.
    if (nonBlocking)
        made->setNonBlocking(true);
    return made;
}

namespace {

// Shared by the peer and local queries. On failure address keeps its value but port is set to 0;
// port may be null. A socket of another family than IPv4 counts as a failure.
template <class Query>
int32 readAddress(Query query, uint32& address, uint16* port) {
    sockaddr_in in{};
    socklen_t length = sizeof(in);
    if (query(reinterpret_cast<sockaddr*>(&in), &length) != 0 || in.sin_family != AF_INET) {
        if (port)
            *port = 0;
        return NSocket::kAddressFailed;
    }
    address = ntohl(in.sin_addr.s_addr);
    if (port)
        *port = ntohs(in.sin_port);
    return NSocket::kOk;
}

}  // namespace

int32 NSocket::getPeerAddress(uint32& address, uint16* port) {
    return readAddress(
        [&](sockaddr* out, socklen_t* length) {
            return handle ? handle->use([&](int fd) { return ::getpeername(fd, out, length); })
                          : -1;
        },
        address, port);
}

int32 NSocket::getLocalAddress(uint32& address, uint16* port) {
    return readAddress(
        [&](sockaddr* out, socklen_t* length) {
            return handle ? handle->use([&](int fd) { return ::getsockname(fd, out, length); })
                          : -1;
        },
        address, port);
}

int32 NSocket::setOption(int32 level, int32 name, int32 value) {
    if (!handle)
        return -1;
    return handle->use(
        [&](int fd) { return ::setsockopt(fd, level, name, &value, sizeof(value)); });
}

// Turns the 0 or -1 of setOption into 0 for success and 1 for failure, as the buffer size setters
// do.
int32 NSocket::setNoDelay(bool value) {
    return setOption(IPPROTO_TCP, TCP_NODELAY, value ? 1 : 0) == 0 ? 0 : 1;
}

// A failure gives 0 and cannot be told from an option whose value is 0.
int32 NSocket::getOption(int32 level, int32 name) {
    if (!handle)
        return 0;
    int value = 0;
    socklen_t length = sizeof(value);
    int result =
        handle->use([&](int fd) { return ::getsockopt(fd, level, name, &value, &length); });
    return result == 0 ? value : 0;
}

// Linux reports twice the size that was set, as it adds room for its own bookkeeping: 8192 set
// reads back as 16384.
int32 NSocket::getSendBufferSize() {
    return getOption(SOL_SOCKET, SO_SNDBUF);
}

int32 NSocket::getReceiveBufferSize() {
    return getOption(SOL_SOCKET, SO_RCVBUF);
}

int32 NSocket::setSendBufferSize(int32 value) {
    return setOption(SOL_SOCKET, SO_SNDBUF, value) == 0 ? 0 : 1;
}

int32 NSocket::setReceiveBufferSize(int32 value) {
    return setOption(SOL_SOCKET, SO_RCVBUF, value) == 0 ? 0 : 1;
}

// Port 80 on 0x7F000001 becomes the bytes 00 50 and 7F 00 00 01. The length covers only the
// sockaddr_in part of the larger storage, which is what the system expects for AF_INET.
sockaddr_storage NSocket::makeAddress(uint32 address, uint16 port, socklen_t& length) {
    sockaddr_storage storage{};
    auto* in = reinterpret_cast<sockaddr_in*>(&storage);
    in->sin_family = AF_INET;
    in->sin_addr.s_addr = htonl(address);
    in->sin_port = htons(port);
    length = sizeof(sockaddr_in);
    return storage;
}

// With port 0 the system picks a free port, which getLocalAddress then tells.
int32 NSocket::bindTo(uint32 address, uint16 port) {
    if (!handle)
        return -1;
    socklen_t length;
    sockaddr_storage storage = makeAddress(address, port, length);
    return handle->use(
        [&](int fd) { return ::bind(fd, reinterpret_cast<sockaddr*>(&storage), length); });
}

int32 NSocket::listenFor(int32 backlog) {
    if (!handle)
        return -1;
    return handle->use([&](int fd) { return ::listen(fd, backlog); });
}

// A blocking socket waits for the end of the connect. A non-blocking one usually returns -1 with
// EINPROGRESS, and the caller waits with waitReady for writing.
int32 NSocket::connectTo(uint32 address, uint16 port) {
    if (!handle)
        return -1;
    socklen_t length;
    sockaddr_storage storage = makeAddress(address, port, length);
    return handle->connect(reinterpret_cast<sockaddr*>(&storage), length);
}

int32 NSocket::sendTo(const void* buffer, int32 length, uint32 address, uint16 port) {
    if (!handle || length < 0 || (!buffer && length))
        return -1;
    socklen_t addressLength;
    sockaddr_storage storage = makeAddress(address, port, addressLength);
    return handle->use([&](int fd) {
        return static_cast<int32>(::sendto(fd, buffer, length, MSG_NOSIGNAL,
                                           reinterpret_cast<sockaddr*>(&storage), addressLength));
    });
}

// A result of 0 can be an empty datagram. The sender is written only on success and for IPv4;
// otherwise address and port keep their values. Unlike receive, this does not clear the buffer, so
// only the returned number of bytes counts.
int32 NSocket::receiveFrom(void* buffer, int32 length, uint32& address, uint16& port) {
    if (!handle || !buffer || length < 0)
        return -1;
    sockaddr_in from{};
    socklen_t fromLength = sizeof(from);
    int32 received = handle->use([&](int fd) {
        ssize_t result;
        while ((result = ::recvfrom(fd, buffer, length, 0, reinterpret_cast<sockaddr*>(&from),
                                    &fromLength)) < 0 &&
               errno == EINTR) {
        }
        return static_cast<int32>(result);
    });
    if (received >= 0 && from.sin_family == AF_INET) {
        address = ntohl(from.sin_addr.s_addr);
        port = ntohs(from.sin_port);
    }
    return received;
}

}  // namespace Kestrovan
