#pragma once
// Seeking through a paused show on the page. Going back has the run again
// from its start on the virtual clock with the same keys, each given at the
// retrace it first came at, up to the retrace wanted; a key typed after
// going back takes the place of the rest, as typing over a recording does.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/key_log.h"
#include "pc/timeline.h"

namespace web {

// A second of the show in whole retraces (70.086 a second, so 70).
inline constexpr std::uint64_t retraces_per_second =
    static_cast<std::uint64_t>((pc::timeline::units_per_second + pc::timeline::frame_period / 2) /
                               pc::timeline::frame_period);

// The first retrace a display is shown; retrace 0 is the moment of boot.
inline constexpr std::uint64_t first_shown_retrace = 1;

enum class SeekKind { by, to };

// Where a seek from `standing` lands: `amount` retraces on (back when
// negative), or to retrace `amount`; never before the first picture.
std::uint64_t seek_target(std::uint64_t standing, SeekKind kind, std::int64_t amount);

// The keys of a run being had again, in their order, and how many of them
// the new run has been given so far.
class KeyScript {
public:
    KeyScript() = default;
    explicit KeyScript(std::vector<pc::KeyEvent> keys) : keys_(std::move(keys)) {}

    // The keys not yet given that came at or before `retrace`; they count as given.
    std::span<const pc::KeyEvent> take_due(std::uint64_t retrace);
    // The keys still to come.
    std::span<const pc::KeyEvent> rest() const { return std::span(keys_).subspan(given_); }
    // A key of the person's own: what the script had still to give is gone.
    void drop_rest() { keys_.resize(given_); }

private:
    std::vector<pc::KeyEvent> keys_;
    std::size_t given_ = 0;
};

// Which retraces showed a new picture, as far as the run has been looked
// at: a run had again with the same keys shows the same pictures, so on the
// way to a seek's retrace they need not be compared again.
class PictureChanges {
public:
    // What a look at `retrace` found; retraces already known are left as they are.
    void record(std::uint64_t retrace, bool changed);
    // The last retrace whose picture was looked at.
    std::uint64_t known_until() const { return known_until_; }
    bool changed_at(std::uint64_t retrace) const;
    // The retrace whose picture `retrace` shows: the last change at or before it (0 if none).
    std::uint64_t last_change_by(std::uint64_t retrace) const;
    // The run takes another course after `retrace`: what it showed later is unknown.
    void forget_after(std::uint64_t retrace);

private:
    std::vector<std::uint64_t> changes_;  // ascending
    std::uint64_t known_until_ = 0;
};

// Every key of a run about to be had again: those the PC has received so
// far (`so_far`, its key log) and those the script had still to give it.
std::vector<pc::KeyEvent> keys_of_the_run(const pc::KeyLog& so_far, const KeyScript& script);

}  // namespace web
