// KivGameSounds: the one place that plays audio: short effects by name and one looping music
// track at a time, all silenced by the player's saved sound setting ("SOUND_ON").
//
// Sits on the process's orb::AudioEngine (looked up on every call, so tests can install the
// null backend). It owns only the music's play id; effects are fire-and-forget. Random picks
// (which boom, which game track) use lrand48(). Main thread only.
#pragma once

#include <string>
#include <vector>

class KivGameSounds {
public:
    enum class Music { Menu = 0, Game = 1 };

    // The singleton, created on first call (instance limit, tracks, preloads); lives to exit.
    static KivGameSounds* getInstance();

    // Limits the audio engine to 20 instances and preloads every track and effect. Public so
    // tests can build a fresh one against their own backend; the game uses getInstance().
    KivGameSounds();
    KivGameSounds(const KivGameSounds&) = delete;
    KivGameSounds& operator=(const KivGameSounds&) = delete;

    // The saved "SOUND_ON" as bool.
    bool isSoundOn() const;
    // Saves "SOUND_ON" = true; starts no music (the caller does).
    void soundOn();
    // Saves "SOUND_ON" = false and stops every sound and music instance.
    void soundOff();
    // Plays the named effect once when sound is on; unknown names play nothing.
    void play(const std::string& name);
    // Starts the track looped at the music volume when sound is on, replacing any playing one.
    void playMusic(Music music);
    // Stops the music if any; the play id becomes -1.
    void stopMusic();
    // true pauses, false resumes the music; nothing without music.
    void frozeMusic(bool froze);

    // The playing music's audio id, -1 when none.
    int musicId() const { return musicId_; }

private:
    // Every effect's file as a string, in the effect table's order, and the two booms' files:
    // made once, so that playing an effect builds no path.
    std::vector<std::string> effectFiles_;
    std::string boomFiles_[2];
    std::string menuTrack_;
    std::vector<std::string> gameTracks_;
    int musicId_ = -1;
    float musicVolume_ = 0.6f;
};
