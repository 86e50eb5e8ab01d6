// Sharp scaling: every line of the area is one picture line in its own
// colours, or one blend of two neighbouring lines at the edge between them;
// never two blended lines in a row; every picture line shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/window_sharp_scaler.h"

namespace {

using host::SharpScaler;

// The property for one direction: picture lines in order, at most one
// blended line at each edge, between the neighbouring lines; and (where the
// area has room for it: more than twice the picture) every line shown plain
// at least once.
std::string check_taps(int picture_size, int area_size, bool each_line_plain) {
    const auto taps = SharpScaler::taps(picture_size, area_size);
    if (static_cast<int>(taps.size()) != area_size) return "wrong count";
    int last_plain = -1;
    bool blended_since = false;
    for (int i = 0; i < area_size; ++i) {
        const auto& t = taps[static_cast<std::size_t>(i)];
        if (t.weight == 0) {
            if (t.first < last_plain || (each_line_plain && t.first > last_plain + 1))
                return "line " + std::to_string(i) + " skips or goes back";
            if (t.first == last_plain && blended_since) return "line " + std::to_string(i) + " returns after a blend";
            if (t.first != last_plain) blended_since = false;
            last_plain = t.first;
            continue;
        }
        if (t.weight > 255 || t.second != t.first + 1 || (each_line_plain && t.first != last_plain))
            return "line " + std::to_string(i) + " blends other lines";
        if (i > 0 && taps[static_cast<std::size_t>(i - 1)].weight != 0 && taps[static_cast<std::size_t>(i - 1)].first == t.first)
            return "line " + std::to_string(i) + " is a second blended line at one edge";
        blended_since = true;
        last_plain = std::max(last_plain, t.first);
    }
    if (each_line_plain && last_plain != picture_size - 1) return "the last line shown plain is " + std::to_string(last_plain);
    return {};
}

TEST(SharpScaler, EachEdgeIsAtMostOneBlendedLineAndEveryLineShowsPlainFromTwiceThePicturesSize) {
    for (int picture : {200, 320, 400, 720})
        for (int area = 2 * picture; area <= 5 * picture + 7; area += 7)
            EXPECT_EQ(check_taps(picture, area, true), "") << picture << " onto " << area;
}

// (Smaller than the picture, as the 720-dot text page in a 640-pixel window,
// most lines are blends: there the scaling is plain linear filtering.)
TEST(SharpScaler, BelowTwiceThePicturesSizeBlendsAreStillSingleAndBetweenNeighbours) {
    for (int picture : {200, 320, 400, 720})
        for (int area = picture; area < 2 * picture; area += 7)
            EXPECT_EQ(check_taps(picture, area, false), "") << picture << " onto " << area;
}

TEST(SharpScaler, WholeMultiplesAreThePixelsRepeatedWithNoBlendAtAll) {
    for (const auto& [picture, area] : {std::pair{320, 640}, std::pair{200, 400}, std::pair{200, 600}, std::pair{320, 320}}) {
        const auto taps = SharpScaler::taps(picture, area);
        for (int i = 0; i < area; ++i) {
            EXPECT_EQ(taps[static_cast<std::size_t>(i)].weight, 0u) << picture << " onto " << area << " line " << i;
            EXPECT_EQ(taps[static_cast<std::size_t>(i)].first, i * picture / area);
        }
    }
}

TEST(SharpScaler, ScalesAPictureWithItsOwnColoursAndBlendsBetweenThem) {
    // Two picture lines, black over white, onto 5 lines: 2 plain black, one
    // blend, 2 plain white (from 2 lines repeated 3 times: 6 onto 5).
    host::IndexedImage picture{2, 2, {0, 0, 1, 1}, {}};
    picture.palette[1] = {255, 255, 255};
    SharpScaler scaler(2, 2, 4, 5);
    std::vector<std::uint32_t> out(4 * 5);
    scaler.scale(picture, reinterpret_cast<std::uint8_t*>(out.data()), 4 * 4);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(out[static_cast<std::size_t>(x)], 0u);
        EXPECT_EQ(out[static_cast<std::size_t>(4 + x)], 0u);
        const std::uint32_t blend = out[static_cast<std::size_t>(8 + x)];
        EXPECT_GT(blend & 0xFF, 0u);
        EXPECT_LT(blend & 0xFF, 255u);
        EXPECT_EQ(blend >> 16, (blend >> 8) & 0xFF) << "grey: each colour the same";
        EXPECT_EQ(out[static_cast<std::size_t>(12 + x)], 0xFFFFFFu);
        EXPECT_EQ(out[static_cast<std::size_t>(16 + x)], 0xFFFFFFu);
    }
}

}  // namespace
