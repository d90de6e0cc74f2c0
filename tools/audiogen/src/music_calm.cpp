// The calm pieces: the main menu and the build phase between waves.
#include <array>

#include "compose.hpp"
#include "music_pieces.hpp"

namespace audiogen::pieces {

using namespace compose;

Song menu(double seconds) {
  // D minor, stately: harp and pad open, the flute states the theme, brass and timpani
  // lift it, then the flute returns and the texture thins back into the opening.
  Song song = start_song(24, 4, seconds, 0x3E1);
  song.room = 0.88f;
  const Key key = minor(50);
  constexpr std::array<int, 8> progression = {0, 5, 2, 6, 0, 5, 3, 4};
  const auto all = bars_of(progression, 0, 24);

  Part pad = part(Instrument::Pad, 0.22f, 0.0f, 0.6f);
  chords(pad, key, all, 0, 4, 0, 0.55f);
  Part harp = part(Instrument::Harp, 0.3f, -0.35f, 0.5f);
  arpeggio(harp, key, all, 0, 4, 1, "01232101", 0.5, 0.6f);
  Part bass = part(Instrument::Bass, 0.35f, 0.0f, 0.1f);
  // The bass leaves two bars early so the loop slides back into the bare opening.
  arpeggio(bass, key, bars_of(progression, 4, 22), 4, 4, -1, "0-----2-", 0.5, 0.5f);
  Part flute = part(Instrument::Flute, 0.32f, 0.25f, 0.5f);
  melody(flute, key, bars_of(progression, 4, 12), 4, 4, 1, Feel::Calm, 0xA11, 0.7f);
  melody(flute, key, bars_of(progression, 20, 24), 20, 4, 1, Feel::Calm, 0xA11, 0.6f);
  Part brass = part(Instrument::Brass, 0.3f, -0.1f, 0.45f);
  melody(brass, key, bars_of(progression, 12, 20), 12, 4, 0, Feel::Heroic, 0xB22, 0.85f);
  Part strings = part(Instrument::Strings, 0.2f, 0.3f, 0.5f);
  chords(strings, key, bars_of(progression, 12, 20), 12, 4, 0, 0.6f);
  Part timpani = part(Instrument::Timpani, 0.4f, 0.0f, 0.4f);
  for (int b = 12; b < 20; ++b) {
    drums(timpani, "X.x.", 1.0, b, 1, 4, pitch(key, progression[static_cast<std::size_t>(b) % 8]) - 12.0f,
          0.8f);
  }
  song.parts = {pad, harp, bass, flute, brass, strings, timpani};
  return song;
}

Song build(double seconds) {
  // G major in three: a lute picks, a flute sings over a soft pad, a light tap keeps time.
  // Five rounds of the progression, which ends on the tonic: the track closes at rest.
  Song song = start_song(40, 3, seconds, 0xB01);
  song.room = 0.7f;
  const Key key = major(55);
  constexpr std::array<int, 8> progression = {0, 4, 5, 3, 0, 3, 4, 0};
  const auto all = bars_of(progression, 0, 40);

  Part lute = part(Instrument::Pluck, 0.4f, -0.3f, 0.3f);
  arpeggio(lute, key, all, 0, 3, 0, "012321", 0.5, 0.65f);
  Part pad = part(Instrument::Pad, 0.16f, 0.0f, 0.5f);
  chords(pad, key, bars_of(progression, 8, 40), 8, 3, 0, 0.45f);
  Part bass = part(Instrument::Bass, 0.3f, 0.0f, 0.1f);
  arpeggio(bass, key, bars_of(progression, 8, 40), 8, 3, -1, "0---2-", 0.5, 0.45f);
  Part flute = part(Instrument::Flute, 0.3f, 0.25f, 0.45f);
  melody(flute, key, bars_of(progression, 8, 24), 8, 3, 1, Feel::Calm, 0xC31, 0.65f);
  melody(flute, key, bars_of(progression, 24, 32), 24, 3, 1, Feel::Flowing, 0xC32, 0.65f);
  Part hat = part(Instrument::HatClosed, 0.1f, 0.2f, 0.1f);
  drums(hat, "x.o.o.", 0.5, 16, 16, 3, 60.0f, 0.6f);
  Part tap = part(Instrument::Tom, 0.2f, -0.1f, 0.2f);
  drums(tap, "x.....", 0.5, 16, 16, 3, 55.0f, 0.5f);
  song.parts = {lute, pad, bass, flute, hat, tap};
  return song;
}

Song build_2(double seconds) {
  // F major, slow and warm: harp figures, a string bed, a flute and then a bell tune.
  Song song = start_song(48, 4, seconds, 0xB02);
  song.room = 0.85f;
  const Key key = major(53);
  constexpr std::array<int, 8> progression = {0, 5, 3, 4, 0, 2, 3, 4};
  const auto all = bars_of(progression, 0, 48);

  Part harp = part(Instrument::Harp, 0.3f, -0.3f, 0.5f);
  arpeggio(harp, key, all, 0, 4, 1, "01213121", 0.5, 0.55f);
  Part strings = part(Instrument::Strings, 0.18f, 0.2f, 0.55f);
  chords(strings, key, bars_of(progression, 8, 48), 8, 4, 0, 0.45f);
  Part bass = part(Instrument::Pluck, 0.35f, 0.0f, 0.2f);
  arpeggio(bass, key, bars_of(progression, 8, 48), 8, 4, -1, "0---2---", 0.5, 0.5f);
  Part flute = part(Instrument::Flute, 0.3f, 0.3f, 0.5f);
  melody(flute, key, bars_of(progression, 16, 32), 16, 4, 1, Feel::Calm, 0xD41, 0.6f);
  Part bell = part(Instrument::Bell, 0.16f, -0.2f, 0.6f);
  melody(bell, key, bars_of(progression, 32, 40), 32, 4, 1, Feel::Calm, 0xD42, 0.5f);
  Part pad = part(Instrument::Pad, 0.14f, 0.0f, 0.6f);
  chords(pad, key, all, 0, 4, 0, 0.4f);
  song.parts = {harp, strings, bass, flute, bell, pad};
  return song;
}

Song build_3(double seconds) {
  // A dorian folk tune: strummed lute, a hand drum, the flute and then the lute take the tune.
  Song song = start_song(40, 4, seconds, 0xB03);
  song.room = 0.65f;
  const Key key = dorian(57);
  constexpr std::array<int, 8> progression = {0, 3, 0, 6, 0, 3, 4, 0};
  const auto all = bars_of(progression, 0, 40);

  Part lute = part(Instrument::Pluck, 0.38f, -0.3f, 0.3f);
  arpeggio(lute, key, all, 0, 4, -1, "0-120-21", 0.5, 0.6f);
  Part pad = part(Instrument::Pad, 0.12f, 0.0f, 0.5f);
  chords(pad, key, all, 0, 4, 0, 0.4f);
  Part bass = part(Instrument::Bass, 0.3f, 0.0f, 0.1f);
  arpeggio(bass, key, bars_of(progression, 8, 40), 8, 4, -1, "0---0-2-", 0.5, 0.45f);
  Part drum = part(Instrument::Tom, 0.3f, 0.15f, 0.2f);
  drums(drum, "X..x..x.", 0.5, 8, 32, 4, 50.0f, 0.7f);
  Part hat = part(Instrument::HatClosed, 0.08f, 0.3f, 0.1f);
  drums(hat, "..x...x.", 0.5, 8, 32, 4, 60.0f, 0.5f);
  Part flute = part(Instrument::Flute, 0.3f, 0.25f, 0.45f);
  melody(flute, key, bars_of(progression, 8, 24), 8, 4, 1, Feel::Flowing, 0xE51, 0.7f);
  melody(flute, key, bars_of(progression, 32, 40), 32, 4, 1, Feel::Flowing, 0xE51, 0.6f);
  Part tune = part(Instrument::Harp, 0.3f, -0.1f, 0.4f);
  melody(tune, key, bars_of(progression, 24, 32), 24, 4, 1, Feel::Flowing, 0xE51, 0.7f);
  song.parts = {lute, pad, bass, drum, hat, flute, tune};
  return song;
}

}  // namespace audiogen::pieces
