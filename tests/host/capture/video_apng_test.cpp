// The animated PNG writer on pictures made to change in chosen places: each
// frame holds only the rectangle that changed, and read back whole the file
// must give every picture exactly, at its start.
#include <gtest/gtest.h>

#include "host/capture/apng_writer.h"
#include "support/video_decoded.h"
#include "support/guest_run.h"

namespace {

constexpr int width = 64, height = 40;
constexpr std::int64_t ticks_per_second = 1000;

using Picture = std::vector<std::uint8_t>;

Picture filled(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    Picture picture;
    for (int i = 0; i < width * height; ++i) picture.insert(picture.end(), {red, green, blue});
    return picture;
}

void paint(Picture& picture, int x, int y, std::uint8_t value) {
    std::uint8_t* pixel = picture.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    pixel[0] = value;
    pixel[1] = static_cast<std::uint8_t>(value ^ 0x55);
    pixel[2] = static_cast<std::uint8_t>(255 - value);
}

// Each picture from the one before, with the pixels that change.
std::vector<Picture> pictures_changing_in_chosen_places() {
    std::vector<Picture> pictures{filled(10, 20, 30)};
    auto next = [&](const std::function<void(Picture&)>& change) {
        Picture picture = pictures.back();
        change(picture);
        pictures.push_back(std::move(picture));
    };
    next([](Picture& p) { paint(p, 30, 17, 200); });                     // one pixel inside
    next([](Picture& p) { paint(p, width - 1, height - 1, 90); });       // the last pixel
    next([](Picture& p) { paint(p, 0, 0, 91); });                        // the first pixel
    next([](Picture&) {});                                                // nothing at all
    next([](Picture& p) {                                                 // two far corners at once
        paint(p, width - 1, 0, 7);
        paint(p, 0, height - 1, 8);
    });
    next([](Picture& p) { p[(5 * width + 12) * 3] ^= 1; });             // only a red component
    next([](Picture& p) { p = filled(1, 2, 3); });                      // everything
    return pictures;
}

TEST(ApngWriter, ReadBackEveryPictureIsExactAtItsStart) {
    const testing_support::TempDir dir;
    const std::filesystem::path path = dir.path() / "made.png";
    const std::vector<Picture> pictures = pictures_changing_in_chosen_places();
    // Lengths that no 16-bit fraction of a second need round: in ms.
    const std::vector<std::int64_t> starts = {0, 14, 28, 43, 57, 1000, 1014, 2500};
    const std::int64_t end = 2520;
    ASSERT_EQ(pictures.size(), starts.size());
    for (const int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        {
            host::OutputFile file(path);
            host::ApngWriter writer(file, width, height, ticks_per_second, workers);
            for (std::size_t i = 0; i < pictures.size(); ++i) writer.add(pictures[i], starts[i]);
            writer.finish(end);
            file.commit();
        }
        const video_testing::DecodedVideo video = video_testing::decode_video(path);
        ASSERT_EQ(video.error, "");
        EXPECT_EQ(video.codec, "apng");
        EXPECT_EQ(video.width, width);
        EXPECT_EQ(video.height, height);
        ASSERT_EQ(video.pictures.size(), pictures.size());
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            EXPECT_TRUE(video.pictures[i].rgb == pictures[i]) << "picture " << i;
            EXPECT_NEAR(video.pictures[i].start_ms, static_cast<double>(starts[i]), 1e-6) << "picture " << i;
        }
        EXPECT_NEAR(video.duration_ms, static_cast<double>(end), 1e-6);
    }
}

// A picture held longer than the longest frame is shown again as often, to
// the end, so that a seek into the hold finds a frame near it.
TEST(ApngWriter, AHoldLongerThanTheLongestFrameIsShownAgainToTheEnd) {
    const testing_support::TempDir dir;
    const std::filesystem::path path = dir.path() / "held.png";
    const std::vector<Picture> pictures = {filled(10, 20, 30), filled(200, 100, 50)};
    {
        host::OutputFile file(path);
        host::ApngWriter writer(file, width, height, ticks_per_second, 2, 500);
        writer.add(pictures[0], 0);
        writer.add(pictures[1], 100);
        writer.finish(1350);
        file.commit();
    }
    const video_testing::DecodedVideo video = video_testing::decode_video(path);
    ASSERT_EQ(video.error, "");
    // 100 ms, then 1250 ms as 500 + 500 + 250.
    const std::vector<double> starts = {0, 100, 600, 1100};
    ASSERT_EQ(video.pictures.size(), starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        EXPECT_NEAR(video.pictures[i].start_ms, starts[i], 1e-6) << "picture " << i;
        EXPECT_TRUE(video.pictures[i].rgb == pictures[i == 0 ? 0 : 1]) << "picture " << i;
    }
    EXPECT_NEAR(video.duration_ms, 1350.0, 1e-6);
}

}  // namespace
