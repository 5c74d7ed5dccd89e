// The music: the menu loop and the two game loops, written as sequencer data (see Music.h).
//
// "Savage match" is a driving A minor theme at 147 bpm, heard short on the menu and in a long
// arrangement in games; "space bugs" is a bouncier E minor piece at 126 bpm with a bent,
// chirping lead. Both tempi make a sixteenth a whole number of samples, so bars tile exactly.
#include "sound/Music.h"

namespace assetgen {
namespace {

// Savage match: i VI III VII, then VI VII i i.
const std::vector<int> kSavageA{0, 5, 2, 6};
const std::vector<int> kSavageB{5, 6, 0, 0};
const char* const kSavageLeadA = "0.24.7.64..34.2."
                                 "5.57.9.75..4.2.."
                                 "4.42.4.6..7.6.4."
                                 "6...5.4.3.4.1...";
const char* const kSavageLeadB = "9.9.7.9.a.9.7.5."
                                 "8.8.6.8.b.a.8.6."
                                 "7...b...9.7.4.7."
                                 "7.......-4-5-6.-";
// The answers keep each phrase's opening and turn its second half elsewhere.
const char* const kSavageLeadA2 = "0.24.7.9.7.64.2."
                                  "5.57.9.b.a.9.7.."
                                  "4.42.4.6..7.9.a."
                                  "9...7.6.4.2.0...";
const char* const kSavageLeadB2 = "9.9.7.9.a.b.c.b."
                                  "a.a.8.a.b.a.8.6."
                                  "7...4...5.6.7.9."
                                  "7.......-6-5-4.-";
const char* const kSavageLeadSlow = "7.......4......."
                                    "5.......9......."
                                    "4.......2......."
                                    "6.......8.......";
const char* const kSavageBass = "R-ROR-ROR-ROR-FO";
const char* const kSavageBassSlow = "R.......R.....F.";
const char* const kSavageKick = "x---x---x---x---";
const char* const kSavageKickB = "x---x---x---x-x-";
const char* const kSavageSnare = "----x-------x---";
const char* const kSavageHat = "x-X-x-X-x-X-x-X-x-X-x-X-x-X-x-o-";
const char* const kSavageArp = "0123212301232123";

Section savage(int bars, const std::vector<int>& chords) {
    Section s;
    s.bars = bars;
    s.chords = chords;
    s.bass = kSavageBass;
    s.kick = kSavageKick;
    s.snare = kSavageSnare;
    s.hat = kSavageHat;
    return s;
}

Song savageShort() {
    Section intro = savage(2, kSavageA);
    intro.arp = true;
    intro.fill = true;
    Section a = savage(8, kSavageA);
    a.lead = kSavageLeadA;
    a.leadAnswer = kSavageLeadA2;
    Section b = savage(8, kSavageB);
    b.lead = kSavageLeadB;
    b.leadAnswer = kSavageLeadB2;
    b.kick = kSavageKickB;
    b.arp = true;
    b.fill = true;
    return {"POL-savage-match-short.ogg",
            147,
            69,
            0x5A7A6E01,
            0.5f,
            0.0f,
            0.55f,
            kSavageArp,
            {intro, a, b}};
}

Song savageLong() {
    Section intro = savage(4, kSavageA);
    intro.arp = true;
    intro.fill = true;
    Section a = savage(8, kSavageA);
    a.lead = kSavageLeadA;
    a.leadAnswer = kSavageLeadA2;
    Section b = savage(8, kSavageB);
    b.lead = kSavageLeadB;
    b.leadAnswer = kSavageLeadB2;
    b.kick = kSavageKickB;
    b.arp = true;
    b.fill = true;
    Section calm = savage(4, kSavageA);
    calm.kick = nullptr;
    calm.snare = nullptr;
    calm.bass = kSavageBassSlow;
    calm.lead = kSavageLeadSlow;
    calm.pad = true;
    calm.arp = true;
    calm.level = 0.45f; // a real breather: about 7 dB down
    Section build = calm;
    build.kick = kSavageKick;
    build.fill = true;
    build.level = 0.7f;
    Section a2 = a;
    a2.leadOctave = true;
    a2.arp = true;
    // The breather's tune comes back over the full band before the loop starts again, so the
    // groove at the end does not run straight into the same groove of the intro.
    Section turn = savage(4, kSavageA);
    turn.arp = true;
    turn.pad = true;
    turn.fill = true;
    turn.lead = kSavageLeadSlow;
    return {"POL-savage-match-long.ogg",
            147,
            69,
            0x5A7A6E02,
            0.5f,
            0.0f,
            0.55f,
            kSavageArp,
            {intro, a, b, calm, build, a2, b, a2, turn}};
}

// Space bugs: i VI VII v, then iv i VI VII.
const std::vector<int> kBugsA{0, 5, 6, 4};
const std::vector<int> kBugsB{3, 0, 5, 6};
const std::vector<int> kBugsC{0, 0, 5, 6};
const char* const kBugsLeadA = "7-4-7-9-8-7-4-2-"
                               "5-2-5-7-9.7.5-4-"
                               "6-3-6-8-a.8.6-8-"
                               "b...a.8.4.......";
const char* const kBugsLeadB = "a.......9...7..."
                               "7.......4...b..."
                               "9.......7...5..."
                               "8...6...8...a...";
const char* const kBugsLeadC = "b-b-a-b-----7-8-"
                               "9-----------4-5-";
const char* const kBugsLeadA2 = "7-4-7-9-a-9-7-4-"
                                "5-2-5-7-9-a-b-a-"
                                "8-6-8-a-b.a.8-6-"
                                "7...4.2.0.......";
const char* const kBugsLeadB2 = "a.......b...c..."
                                "b.......9...7..."
                                "9.......a...8..."
                                "7...............";
const char* const kBugsLeadC2 = "b-b-a-b-----c-b-"
                                "a-----------7-8-";
const char* const kBugsBass = "R--R--O-R--F-OR-";
const char* const kBugsBassC = "R-------R---F---";
const char* const kBugsKick = "x--x--x---x-----";
const char* const kBugsKickC = "x-------x-------";
const char* const kBugsSnare = "----x-------x---";
const char* const kBugsHat = "x-xx-xxox-xx-xxo";
const char* const kBugsArp = "0213021302130213";

Section bugs(int bars, const std::vector<int>& chords) {
    Section s;
    s.bars = bars;
    s.chords = chords;
    s.bass = kBugsBass;
    s.kick = kBugsKick;
    s.snare = kBugsSnare;
    s.hat = kBugsHat;
    return s;
}

Song spaceBugs() {
    Section intro = bugs(4, kBugsA);
    intro.arp = true;
    intro.snare = nullptr;
    intro.fill = true;
    Section a = bugs(8, kBugsA);
    a.lead = kBugsLeadA;
    a.leadAnswer = kBugsLeadA2;
    Section b = bugs(8, kBugsB);
    b.lead = kBugsLeadB;
    b.leadAnswer = kBugsLeadB2;
    b.arp = true;
    b.pad = true;
    Section a2 = a;
    a2.leadOctave = true;
    a2.arp = true;
    a2.fill = true;
    Section c = bugs(8, kBugsC);
    c.lead = kBugsLeadC;
    c.leadAnswer = kBugsLeadC2;
    c.bass = kBugsBassC;
    c.kick = kBugsKickC;
    c.pad = true;
    c.fill = true;
    c.level = 0.75f;
    Section b2 = b;
    b2.leadOctave = true;
    // The chorus hook once more before the loop, so the end does not run straight into the
    // intro's same groove.
    Section turn = bugs(4, kBugsA);
    turn.arp = true;
    turn.fill = true;
    turn.lead = kBugsLeadC;
    turn.leadAnswer = kBugsLeadC2;
    return {"POL-space-bugs-long.ogg",     126, 64, 0x5BA6B065, 0.25f, 1.0f, 0.7f, kBugsArp,
            {intro, a, b, a2, c, b2, turn}};
}

} // namespace

const std::vector<Song>& songTable() {
    static const std::vector<Song> table = {savageShort(), savageLong(), spaceBugs()};
    return table;
}

} // namespace assetgen
