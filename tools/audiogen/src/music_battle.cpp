// The fighting pieces: battle while enemies march, and the boss.
#include <array>

#include "compose.hpp"
#include "music_pieces.hpp"

namespace audiogen::pieces {

using namespace compose;

namespace {

// A tom fill in the last bar of every eight, so sections announce themselves.
void fills(Part& toms, int bars, int beats_per_bar, float high, float low) {
  // b counts from 0, so 7 is the eighth bar. With 56 bars the fills land on 7, 15, 23 and so on up
  // to 55.
  for (int b = 7; b < bars; b += 8) {
    // In a bar of four beats the high drum plays steps 8 and 10 and the low one answers on steps
    // 12 to 15, so the fill runs downwards into the next section.
    drums(toms, "........x.x.", 0.25, b, 1, beats_per_bar, high, 0.8f);
    drums(toms, "............XxXx", 0.25, b, 1, beats_per_bar, low, 0.9f);
  }
}

}  // namespace

// The tempo follows from the length: 56 bars of 4 beats in 108 s come to about 124.4 beats a
// minute. Changing the bar count therefore changes the speed, not the duration.
Song battle(double seconds) {
  // E minor, driving: staccato strings, a rock-steady kit, brass carrying the theme and
  // high strings answering in the middle section.
  Song song = start_song(56, 4, seconds, 0xF01);
  song.room = 0.6f;
  const Key key = minor(52);
  constexpr std::array<int, 8> progression = {0, 5, 6, 0, 0, 3, 5, 6};
  const auto all = bars_of(progression, 0, 56);

  Part ostinato = part(Instrument::Strings, 0.24f, -0.25f, 0.25f);
  arpeggio(ostinato, key, all, 0, 4, 0, "0.0.0.0.2.2.0.0.", 0.25, 0.7f);
  Part bass = part(Instrument::Bass, 0.4f, 0.0f, 0.05f);
  // The first bar appears twice, in bars_of and as the part's start. Both must match, or this
  // part's chords shift against the others.
  arpeggio(bass, key, bars_of(progression, 4, 56), 4, 4, -1, "00000020", 0.5, 0.7f);
  Part kick = part(Instrument::Kick, 0.55f, 0.0f, 0.05f);
  // drums takes a start bar and a number of bars, while bars_of takes a start and an end. Here 4 +
  // 52 reaches bar 56.
  drums(kick, "X.....x.X.......", 0.25, 4, 52, 4, 36.0f, 0.9f);
  Part snare = part(Instrument::Snare, 0.35f, 0.05f, 0.2f);
  drums(snare, "....X.......X...", 0.25, 8, 48, 4, 38.0f, 0.85f);
  Part hat = part(Instrument::HatClosed, 0.12f, 0.3f, 0.05f);
  drums(hat, "x.x.x.x.x.x.x.x.", 0.25, 4, 52, 4, 42.0f, 0.7f);
  Part toms = part(Instrument::Tom, 0.4f, -0.1f, 0.2f);
  fills(toms, 56, 4, 50.0f, 43.0f);
  Part brass = part(Instrument::Brass, 0.36f, 0.1f, 0.35f);
  melody(brass, key, bars_of(progression, 8, 24), 8, 4, 1, Feel::Heroic, 0x1A1, 0.9f);
  // The theme returns with the same feel, seed and 16-bar length. Bars 8 and 40 both begin a round
  // of the eight-chord progression, so the harmony matches too.
  melody(brass, key, bars_of(progression, 40, 56), 40, 4, 1, Feel::Heroic, 0x1A1, 0.9f);
  Part high = part(Instrument::Strings, 0.26f, 0.3f, 0.4f);
  // Fills the 16 bars between the two brass passages, with the choir underneath.
  melody(high, key, bars_of(progression, 24, 40), 24, 4, 1, Feel::Driving, 0x1A2, 0.8f);
  Part choir = part(Instrument::Choir, 0.2f, 0.0f, 0.5f);
  chords(choir, key, bars_of(progression, 24, 40), 24, 4, 0, 0.6f);
  Part crash = part(Instrument::Cymbal, 0.25f, 0.2f, 0.3f);
  // Crashes mark the bars where the tune changes hands.
  for (int b : {8, 24, 40}) drums(crash, "X", 1.0, b, 1, 4, 60.0f, 0.9f);
  // A part belongs to the song only once it is listed here, after its notes have been written.
  song.parts = {ostinato, bass, kick, snare, hat, toms, brass, high, choir, crash};
  return song;
}

// At 76 s the 40 bars run at about 126.3 beats a minute.
Song battle_2(double seconds) {
  // A minor, war drums: taiko patterns, a pulsing bass, brass stabs, a choir and two tunes.
  // The last bar turns from the progression's seventh to the tonic, so the close resolves.
  Song song = start_song(40, 4, seconds, 0xF02);
  song.room = 0.7f;
  const Key key = minor(45);
  constexpr std::array<int, 4> progression = {0, 6, 5, 6};
  // Gives the chords from first to the end with the last one replaced by the tonic. Bar 39 would
  // be progression[3], which is 6, and becomes 0. first must be below 40, so that there is a last
  // bar to replace.
  const auto closing = [&](int first) {
    auto bars = bars_of(progression, first, 40);
    bars.back() = 0;
    return bars;
  };

  Part taiko = part(Instrument::Tom, 0.5f, -0.15f, 0.25f);
  drums(taiko, "X..x..X.x.X..xx.", 0.25, 0, 40, 4, 38.0f, 0.9f);
  Part taiko_high = part(Instrument::Tom, 0.35f, 0.2f, 0.25f);
  drums(taiko_high, "....x.......x..x", 0.25, 4, 36, 4, 47.0f, 0.8f);
  Part kick = part(Instrument::Kick, 0.45f, 0.0f, 0.05f);
  drums(kick, "X.......X.......", 0.25, 8, 32, 4, 36.0f, 0.9f);
  Part hat = part(Instrument::HatClosed, 0.1f, 0.3f, 0.05f);
  drums(hat, "xoxoxoxoxoxoxoxo", 0.25, 8, 32, 4, 42.0f, 0.6f);
  Part bass = part(Instrument::Bass, 0.38f, 0.0f, 0.05f);
  // Pitched parts that sound in the final bar take their chords from closing, so they all resolve
  // together. One using plain bars_of there would clash with the tonic.
  arpeggio(bass, key, closing(0), 0, 4, 0, "00300030", 0.5, 0.7f);
  Part stab = part(Instrument::Brass, 0.22f, -0.2f, 0.3f);
  stabs(stab, key, closing(8), 8, 4, 1, "X.....x.....x---", 0.25, 0.85f);
  Part choir = part(Instrument::Choir, 0.2f, 0.1f, 0.55f);
  chords(choir, key, bars_of(progression, 16, 28), 16, 4, 1, 0.6f);
  // The choir rests in bars 28 to 35, while the brass starts its tune, and returns for the last
  // four.
  chords(choir, key, closing(36), 36, 4, 1, 0.6f);
  Part strings = part(Instrument::Strings, 0.26f, 0.3f, 0.35f);
  melody(strings, key, bars_of(progression, 16, 28), 16, 4, 1, Feel::Driving, 0x2B1, 0.8f);
  Part brass = part(Instrument::Brass, 0.3f, 0.0f, 0.35f);
  // Takes over at bar 28, exactly where the strings stop.
  melody(brass, key, closing(28), 28, 4, 1, Feel::Heroic, 0x2B2, 0.9f);
  song.parts = {taiko, taiko_high, kick, hat, bass, stab, choir, strings, brass};
  return song;
}

// At 90.8 s the 48 bars run at about 126.9 beats a minute.
Song battle_3(double seconds) {
  // D minor at a gallop: strings and kit ride in long-short-short, brass and strings trade
  // the tune, snare rolls close each section.
  Song song = start_song(48, 4, seconds, 0xF03);
  song.room = 0.6f;
  const Key key = minor(50);
  constexpr std::array<int, 8> progression = {0, 0, 5, 5, 3, 3, 6, 4};
  const auto all = bars_of(progression, 0, 48);

  Part gallop = part(Instrument::Strings, 0.24f, -0.25f, 0.25f);
  // Each group of four steps is a note, a gap and two more notes, which makes the long-short-short
  // ride. The hat pattern below has the same rhythm.
  arpeggio(gallop, key, all, 0, 4, 0, "0.000.000.002.22", 0.25, 0.7f);
  Part bass = part(Instrument::Bass, 0.4f, 0.0f, 0.05f);
  arpeggio(bass, key, bars_of(progression, 4, 48), 4, 4, -1, "0-0-0-2-", 0.5, 0.7f);
  Part kick = part(Instrument::Kick, 0.5f, 0.0f, 0.05f);
  drums(kick, "X...X...X...X...", 0.25, 4, 44, 4, 36.0f, 0.85f);
  Part snare = part(Instrument::Snare, 0.32f, 0.05f, 0.2f);
  drums(snare, "....x.......x.x.", 0.25, 8, 40, 4, 38.0f, 0.8f);
  // Rolls fall on bars 15, 31 and 47, the last of every sixteen. They are added on top of the
  // regular snare pattern, which also covers those bars.
  for (int b = 15; b < 48; b += 16) drums(snare, "xoxoxoxoXxXxXXXX", 0.25, b, 1, 4, 38.0f, 0.8f);
  Part hat = part(Instrument::HatClosed, 0.11f, 0.3f, 0.05f);
  drums(hat, "x.xxx.xxx.xxx.xx", 0.25, 4, 44, 4, 42.0f, 0.6f);
  Part brass = part(Instrument::Brass, 0.36f, 0.1f, 0.35f);
  melody(brass, key, bars_of(progression, 8, 24), 8, 4, 1, Feel::Heroic, 0x3C1, 0.9f);
  // The brass theme returns with the same seed but only 8 bars, since the piece ends at 48.
  melody(brass, key, bars_of(progression, 40, 48), 40, 4, 1, Feel::Heroic, 0x3C1, 0.9f);
  Part high = part(Instrument::Strings, 0.25f, 0.3f, 0.4f);
  melody(high, key, bars_of(progression, 24, 40), 24, 4, 1, Feel::Driving, 0x3C2, 0.8f);
  Part crash = part(Instrument::Cymbal, 0.22f, 0.2f, 0.3f);
  for (int b : {8, 24, 40}) drums(crash, "X", 1.0, b, 1, 4, 60.0f, 0.9f);
  song.parts = {gallop, bass, kick, snare, hat, brass, high, crash};
  return song;
}

// At 123.5 s the 56 bars run at about 108.8 beats a minute, slower than the battle tracks.
Song boss(double seconds) {
  // C phrygian, heavy and dark: a tolling bell, low pulsing strings, a choir, taiko and
  // timpani, brass with the theme and low brass hammering the half-step chords. The last
  // four bars thin out to bell, pulse and drums, because this track loops on its own.
  Song song = start_song(56, 4, seconds, 0xF04);
  song.room = 0.9f;
  song.damp = 0.5f;
  const Key key = phrygian(48);
  constexpr std::array<int, 8> progression = {0, 1, 0, 6, 0, 5, 1, 4};
  const auto all = bars_of(progression, 0, 56);

  Part bell = part(Instrument::Bell, 0.25f, 0.0f, 0.6f);
  // The bell tolls only in the opening and the closing bars, framing the loop.
  for (int b : {0, 4, 48, 52}) drums(bell, "X", 1.0, b, 1, 4, 48.0f, 0.8f);
  Part pulse = part(Instrument::Strings, 0.3f, -0.2f, 0.25f);
  arpeggio(pulse, key, all, 0, 4, -1, "00000001", 0.5, 0.7f);
  Part bass = part(Instrument::Bass, 0.38f, 0.0f, 0.05f);
  arpeggio(bass, key, bars_of(progression, 8, 56), 8, 4, -1, "0-------", 0.5, 0.8f);
  Part choir = part(Instrument::Choir, 0.16f, 0.1f, 0.6f);
  // Ends at bar 52, as do the high strings and the kick (8 + 44). Bell, pulse, bass, taiko and
  // snare carry the last four bars, so lengthening a part past 52 would fill the thinned ending.
  chords(choir, key, bars_of(progression, 8, 52), 8, 4, 0, 0.7f);
  Part taiko = part(Instrument::Tom, 0.5f, -0.1f, 0.3f);
  drums(taiko, "X.....x.X...x.x.", 0.25, 4, 52, 4, 36.0f, 0.9f);
  Part kick = part(Instrument::Kick, 0.45f, 0.0f, 0.05f);
  drums(kick, "X.......X.......", 0.25, 8, 44, 4, 36.0f, 0.9f);
  Part snare = part(Instrument::Snare, 0.3f, 0.05f, 0.3f);
  drums(snare, "........X.......", 0.25, 16, 40, 4, 38.0f, 0.85f);
  Part timpani = part(Instrument::Timpani, 0.4f, 0.0f, 0.4f);
  for (int b = 32; b < 48; ++b) {
    // drums takes a single pitch per call, so the timpani are written bar by bar to follow the
    // chords. b % 8 picks the bar's chord, so bar 33 uses progression[1], and -12 drops it an
    // octave.
    drums(timpani, "X.x.", 1.0, b, 1, 4, pitch(key, progression[static_cast<std::size_t>(b) % 8]) - 12.0f,
          0.85f);
  }
  Part brass = part(Instrument::Brass, 0.36f, 0.1f, 0.4f);
  melody(brass, key, bars_of(progression, 16, 32), 16, 4, 1, Feel::Heroic, 0x4D1, 0.95f);
  Part low_brass = part(Instrument::Brass, 0.26f, -0.15f, 0.35f);
  // The low brass starts at bar 32, when the theme has ended, and plays together with the timpani
  // until bar 48.
  stabs(low_brass, key, bars_of(progression, 32, 48), 32, 4, -1, "X-......x...x---", 0.25, 0.9f);
  Part high = part(Instrument::Strings, 0.25f, 0.3f, 0.45f);
  // The high strings enter halfway through the low brass passage and outlast it by four bars.
  melody(high, key, bars_of(progression, 40, 52), 40, 4, 1, Feel::Driving, 0x4D2, 0.8f);
  Part crash = part(Instrument::Cymbal, 0.22f, 0.2f, 0.35f);
  for (int b : {16, 32, 48}) drums(crash, "X", 1.0, b, 1, 4, 60.0f, 0.9f);
  song.parts = {bell, pulse, bass, choir, taiko, kick, snare, timpani, brass, low_brass, high, crash};
  return song;
}

}  // namespace audiogen::pieces
