#pragma once
// The two ends of the line between a live run and the process that follows
// it to make its files: small fixed records over a socket pair, so that the
// live side never blocks on the follower (a full socket keeps what it could
// not send, which is only ever keys and a few markers) and a closed end is
// seen as such instead of as a signal.
#include <cstdint>
#include <optional>
#include <string>

#include "pc/key_log.h"

namespace host {

struct FollowerMessage {
    enum class Kind : std::uint8_t {
        // From the live run.
        key = 1,   // `key` happened (at key.retrace)
        through,   // every key at or before retrace `value` has been sent
        cut,       // the keys from retrace `value` on are no longer so; new ones follow
        end,       // the run ended with status `value`; every key has been sent
        // From the follower.
        ready,     // its outputs are made
        reached,   // it has shown retrace `value`
        failed,    // it cannot go on: `text` says why, as the process would
        done,      // its outputs are finished (the program ended with status `value`)
    };
    Kind kind = Kind::through;
    std::uint64_t value = 0;
    pc::KeyEvent key{};
    std::string text;
};

// Every retrace: what `through` says at the end of the run.
inline constexpr std::uint64_t every_retrace = UINT64_MAX;

// One end of the line. Owns the socket.
class FollowerLink {
public:
    explicit FollowerLink(int socket = -1) : socket_(socket) {}
    ~FollowerLink();
    FollowerLink(FollowerLink&& other) noexcept;
    FollowerLink& operator=(FollowerLink&& other) noexcept;
    FollowerLink(const FollowerLink&) = delete;
    FollowerLink& operator=(const FollowerLink&) = delete;

    // Queues the message and sends what the socket takes now.
    void send(const FollowerMessage& message);
    // Sends what the socket takes now; true once nothing is left unsent.
    bool flush();
    bool all_sent() const { return unsent_.empty(); }

    // The next whole message that has arrived, without waiting; nothing when
    // none has (yet, or ever: see closed()).
    std::optional<FollowerMessage> receive();
    // The other end has gone and everything it sent has been received.
    bool closed() const { return closed_ && received_.empty(); }

    // Waits up to `timeout_ms` (-1: for ever) for something to arrive, or
    // for room to send when something is left unsent. False when a signal
    // cut the wait short.
    bool wait(int timeout_ms);

    void close();

private:
    int socket_;
    std::string unsent_;
    std::string received_;
    bool closed_ = false;       // nothing more will arrive
    bool cannot_send_ = false;  // nothing more can leave
};

}  // namespace host
