#include "music.hpp"

#include <array>

#include "music_pieces.hpp"

namespace audiogen {

namespace {

// Every track is written at the length the game's table gives it, so the game's rotation (3 s
// before the listed end) falls on the piece's own close and nothing of it goes unheard.
constexpr std::array<MusicPiece, 8> table = {{
    {"audio/music_menu.ogg", 72.5, pieces::menu},
    {"audio/music_build.ogg", 72.0, pieces::build},
    {"audio/music_build_2.ogg", 158.6, pieces::build_2},
    {"audio/music_build_3.ogg", 105.5, pieces::build_3},
    {"audio/music_battle.ogg", 108.0, pieces::battle},
    {"audio/music_battle_2.ogg", 76.0, pieces::battle_2},
    {"audio/music_battle_3.ogg", 90.8, pieces::battle_3},
    {"audio/music_boss.ogg", 123.5, pieces::boss},
}};

}  // namespace

std::span<const MusicPiece> music_pieces() { return table; }

Stereo render_music(const MusicPiece& piece) {
  return render_song(piece.compose(piece.seconds), piece.seconds);
}

namespace pieces {

Song start_song(int bars, int beats_per_bar, double seconds, std::uint64_t seed) {
  Song song;
  song.bars = bars;
  song.beats_per_bar = beats_per_bar;
  song.bpm = static_cast<double>(bars * beats_per_bar) * 60.0 / seconds;
  song.seed = seed;
  return song;
}

}  // namespace pieces

}  // namespace audiogen
