/*
 * Works out where a seek lands and keeps the two records a repeated run relies on: the keys to
 * give again and the retraces whose picture changed. Both are kept in ascending retrace order,
 * which the scans and binary searches here depend on.
 */
#include "web/page_seek.h"

#include <algorithm>
#include <iterator>

namespace web {

std::uint64_t seek_target(std::uint64_t standing, SeekKind kind, std::int64_t amount) {
    if (kind == SeekKind::to) return std::max(first_shown_retrace, static_cast<std::uint64_t>(std::max<std::int64_t>(amount, 0)));
    if (amount >= 0) return std::max(first_shown_retrace, standing + static_cast<std::uint64_t>(amount));
    const auto back = static_cast<std::uint64_t>(-(amount + 1)) + 1;  // no overflow at the lowest amount
    // Compared before subtracting, because the numbers are unsigned: 5 back from retrace 3 would
    // wrap round to a huge retrace, and lands on 1 instead.
    return standing > back ? std::max(first_shown_retrace, standing - back) : first_shown_retrace;
}

std::span<const pc::KeyEvent> KeyScript::take_due(std::uint64_t retrace) {
    // The span returned views keys_ itself, so it must be used before the script is replaced.
    const std::size_t from = given_;
    while (given_ < keys_.size() && keys_[given_].retrace <= retrace) ++given_;
    return std::span(keys_).subspan(from, given_ - from);
}

void PictureChanges::record(std::uint64_t retrace, bool changed) {
    // Skipping known retraces keeps changes_ free of duplicates when a run is repeated.
    if (retrace <= known_until_) return;
    if (changed) changes_.push_back(retrace);
    known_until_ = retrace;
}

bool PictureChanges::changed_at(std::uint64_t retrace) const {
    return std::binary_search(changes_.begin(), changes_.end(), retrace);
}

std::uint64_t PictureChanges::last_change_by(std::uint64_t retrace) const {
    const auto after = std::upper_bound(changes_.begin(), changes_.end(), retrace);
    return after == changes_.begin() ? 0 : *std::prev(after);
}

void PictureChanges::forget_after(std::uint64_t retrace) {
    changes_.erase(std::upper_bound(changes_.begin(), changes_.end(), retrace), changes_.end());
    // Lowered so that record() accepts the later retraces again.
    known_until_ = std::min(known_until_, retrace);
}

std::vector<pc::KeyEvent> keys_of_the_run(const pc::KeyLog& so_far, const KeyScript& script) {
    std::vector<pc::KeyEvent> keys = so_far.events;
    const auto rest = script.rest();
    keys.insert(keys.end(), rest.begin(), rest.end());
    return keys;
}

}  // namespace web
