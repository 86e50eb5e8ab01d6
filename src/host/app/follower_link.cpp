/*
 * Turns messages into byte records and back over a non-blocking stream socket. Outgoing records
 * collect in one string that is sent as far as the socket takes it; incoming bytes collect in
 * another until a whole record can be cut from its front. Sending and receiving fail separately,
 * so what the other end sent before it went can still be read after sends to it fail.
 */
#include "host/app/follower_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace host {
namespace {

// kind, down, scan code, ascii, text length (32 bits), value (64 bits):
// both ends are the same program on the same machine, so native order.
constexpr std::size_t header_bytes = 16;

// A key's retrace travels in the value field, so every kind shares one layout: length at bytes
// 4-7, value at 8-15, then the text. Five bytes of text make a 21-byte record.
std::string encode(const FollowerMessage& message) {
    std::string bytes(header_bytes, '\0');
    bytes[0] = static_cast<char>(message.kind);
    bytes[1] = static_cast<char>(message.key.down ? 1 : 0);
    bytes[2] = static_cast<char>(message.key.scan_code);
    bytes[3] = static_cast<char>(message.key.ascii);
    const auto length = static_cast<std::uint32_t>(message.text.size());
    const std::uint64_t value = message.kind == FollowerMessage::Kind::key ? message.key.retrace : message.value;
    std::memcpy(bytes.data() + 4, &length, sizeof length);
    std::memcpy(bytes.data() + 8, &value, sizeof value);
    return bytes + message.text;
}

}  // namespace

FollowerLink::~FollowerLink() { close(); }

// The moved-from link is left with socket -1, so its destructor closes nothing.
FollowerLink::FollowerLink(FollowerLink&& other) noexcept
    : socket_(std::exchange(other.socket_, -1)),
      unsent_(std::move(other.unsent_)),
      received_(std::move(other.received_)),
      closed_(other.closed_),
      cannot_send_(other.cannot_send_) {}

FollowerLink& FollowerLink::operator=(FollowerLink&& other) noexcept {
    if (this != &other) {
        close();
        socket_ = std::exchange(other.socket_, -1);
        unsent_ = std::move(other.unsent_);
        received_ = std::move(other.received_);
        // Must follow close(), which has just set this flag for the old socket.
        closed_ = other.closed_;
        cannot_send_ = other.cannot_send_;
    }
    return *this;
}

void FollowerLink::close() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    closed_ = true;
}

// Appending behind any unsent rest keeps records whole and in order, even when the last one went
// out only in part.
void FollowerLink::send(const FollowerMessage& message) {
    unsent_ += encode(message);
    flush();
}

bool FollowerLink::flush() {
    while (!unsent_.empty() && socket_ >= 0 && !cannot_send_) {
        // No SIGPIPE for an end that has gone: the follower's failure is told
        // by what it sent, or by its end.
        const ssize_t sent = ::send(socket_, unsent_.data(), unsent_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            unsent_.erase(0, static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        // The other end is gone: nothing more can reach it.
        unsent_.clear();
        cannot_send_ = true;
    }
    // Messages queued after the failure skip the loop and are dropped here, so a caller flushing
    // until true still finishes.
    if (cannot_send_) unsent_.clear();
    return unsent_.empty();
}

std::optional<FollowerMessage> FollowerLink::receive() {
    while (!closed_ && socket_ >= 0) {
        char buffer[4096];
        const ssize_t got = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            received_.append(buffer, static_cast<std::size_t>(got));
            // A short read has emptied the socket for now; an end that closed shows up as 0 on a
            // later call.
            if (static_cast<std::size_t>(got) < sizeof buffer) break;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        closed_ = true;
    }
    if (received_.size() < header_bytes) return std::nullopt;
    std::uint32_t length = 0;
    std::memcpy(&length, received_.data() + 4, sizeof length);
    // With 20 bytes of a 21-byte record here, they stay buffered for the next call.
    if (received_.size() < header_bytes + length) return std::nullopt;
    FollowerMessage message;
    message.kind = static_cast<FollowerMessage::Kind>(received_[0]);
    std::uint64_t value = 0;
    std::memcpy(&value, received_.data() + 8, sizeof value);
    if (message.kind == FollowerMessage::Kind::key) {
        message.key = {value, received_[1] != 0, static_cast<std::uint8_t>(received_[2]),
                       static_cast<std::uint8_t>(received_[3])};
    } else {
        message.value = value;
    }
    message.text = received_.substr(header_bytes, length);
    received_.erase(0, header_bytes + length);
    return message;
}

bool FollowerLink::wait(int timeout_ms) {
    if (socket_ < 0 || closed_) return true;
    // Room to send is watched only when something is unsent; an idle socket is nearly always
    // writable and would end the wait at once.
    pollfd watched{socket_, static_cast<short>(POLLIN | (unsent_.empty() ? 0 : POLLOUT)), 0};
    const int ready = ::poll(&watched, 1, timeout_ms);
    return !(ready < 0 && errno == EINTR);
}

}  // namespace host
