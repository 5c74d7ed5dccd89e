// The music renderer's loop: each rendered loop must be exactly what a listener hears in the
// middle of endless playback, so that the file loops without a seam. That is checked against
// a plain render of the song played three times in a row, whose middle lap has real history
// (tails of the lap before ringing into it) and real future. A loop heard for minutes must also
// not wear: no stretch of four bars plays twice running, and the long game loops breathe.
#include "sound/Music.h"

#include "sound/Dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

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

std::size_t barFrames(const assetgen::Song& song) {
    return assetgen::loopFrames(song) / static_cast<std::size_t>([&] {
               int bars = 0;
               for (const assetgen::Section& s : song.sections)
                   bars += s.bars;
               return bars;
           }());
}

TEST(MusicRender, NoFourBarsPlayTwiceRunning) {
    for (const assetgen::Song& song : assetgen::songTable()) {
        const std::vector<float> loop = assetgen::renderSong(song);
        const std::size_t bar = barFrames(song), frames = loop.size() / 2, span = 4 * bar;
        // Every four bars against the four after them, round the loop: the difference must be
        // a real share of what plays, not the odd fill.
        float closest = 1e9f;
        std::size_t where = 0;
        for (std::size_t from = 0; from < frames; from += bar) {
            double diff = 0.0, level = 0.0;
            for (std::size_t i = 0; i < span; ++i)
                for (int c = 0; c < 2; ++c) {
                    const float a = loop[2 * ((from + i) % frames) + c];
                    const float b = loop[2 * ((from + span + i) % frames) + c];
                    diff += static_cast<double>(a - b) * (a - b);
                    level += static_cast<double>(a) * a;
                }
            const float db = static_cast<float>(10.0 * std::log10(diff / std::max(level, 1e-30)));
            if (db < closest) {
                closest = db;
                where = from / bar;
            }
        }
        EXPECT_GT(closest, -12.0f) << song.file << ": bars " << where << ".. repeat "
                                   << "almost unchanged (difference " << closest << " dB)";
    }
}

TEST(MusicRender, LongGameLoopsHaveABreather) {
    for (const assetgen::Song& song : assetgen::songTable()) {
        if (std::string(song.file).find("long") == std::string::npos) continue;
        const std::vector<float> loop = assetgen::renderSong(song);
        const std::size_t bar = barFrames(song), frames = loop.size() / 2;
        const float whole = assetgen::dsp::loudnessDb(loop, 2, 0.0f);
        float quietest = 0.0f;
        for (std::size_t from = 0; from + 4 * bar <= frames; from += bar) {
            const std::vector<float> part(loop.begin() + 2 * from,
                                          loop.begin() + 2 * (from + 4 * bar));
            quietest = std::min(quietest, assetgen::dsp::loudnessDb(part, 2, 0.0f) - whole);
        }
        EXPECT_LT(quietest, -4.0f) << song.file << " never lets up";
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
