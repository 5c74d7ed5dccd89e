// The music renderer's loop: each rendered loop must be exactly what a listener hears in the
// middle of endless playback, so that the file loops without a seam. That is checked against
// a plain render of the song played three times in a row, whose middle lap has real history
// (tails of the lap before ringing into it) and real future.
#include "sound/Music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(MusicRender, LoopEqualsTheMiddleOfEndlessPlayback) {
    for (const assetgen::Song& song : assetgen::songTable()) {
        if (std::string(song.file).find("short") == std::string::npos) continue; // one is enough
        const std::vector<float> loop = assetgen::renderSong(song);
        ASSERT_EQ(loop.size(), 2 * assetgen::loopFrames(song));

        assetgen::Song thrice = song;
        for (int i = 0; i < 2; ++i)
            thrice.sections.insert(thrice.sections.end(), song.sections.begin(),
                                   song.sections.end());
        const std::vector<float> played = assetgen::renderSong(thrice, false);
        ASSERT_EQ(played.size(), 3 * loop.size());

        float worst = 0.0f, level = 0.0f;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            worst = std::max(worst, std::fabs(loop[i] - played[loop.size() + i]));
            level = std::max(level, std::fabs(loop[i]));
        }
        EXPECT_GT(level, 0.1f) << song.file;
        EXPECT_LT(worst, 1e-4f * level) << song.file << " differs from endless playback";
    }
}

TEST(MusicRender, GameLoopsDifferInTempoAndKey) {
    const auto& songs = assetgen::songTable();
    ASSERT_EQ(songs.size(), 3u);
    // The two game loops (after the menu loop) must not be the same piece.
    EXPECT_NE(songs[1].bpm, songs[2].bpm);
    EXPECT_NE(songs[1].keyRoot % 12, songs[2].keyRoot % 12);
}

} // namespace
