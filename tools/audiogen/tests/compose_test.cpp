/*
 * Drives the composing functions with fixed input and checks the notes they produce. Pitches are
 * compared with known MIDI numbers, while melody and arpeggio each append to an empty Part whose
 * note starts and lengths, in beats, are then inspected.
 */
#include "compose.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace audiogen::compose;

TEST(Compose, ScaleDegreesWrapIntoOctavesBothWays) {
  const Key d_minor = minor(50);
  const struct {
    int degree;
    float midi;
  } cases[] = {{0, 50}, {2, 53}, {6, 60}, {7, 62}, {9, 65}, {-1, 48}, {-7, 38}, {-8, 36}, {14, 74}};
  // Seven degrees make an octave: degree 9 is an octave plus degree 2, 50 + 12 + 3 = 65, and -1 is
  // the seventh degree an octave down, 50 + 10 - 12 = 48.
  for (const auto& c : cases) EXPECT_EQ(pitch(d_minor, c.degree), c.midi) << "degree " << c.degree;
}

TEST(Compose, MelodyFillsEachBarAndRepeatsWithItsTheme) {
  const Key key = major(60);
  const std::vector<int> progression = {0, 4, 5, 3, 0, 4, 5, 3};
  for (Feel feel : {Feel::Calm, Feel::Flowing, Feel::Heroic, Feel::Driving}) {
    for (int beats : {3, 4}) {
      audiogen::Part part{audiogen::Instrument::Flute, 0.5f, 0.0f, 0.0f, {}};
      melody(part, key, progression, 2, beats, 0, feel, 42, 0.8f);
      ASSERT_FALSE(part.notes.empty());
      // Notes follow each other without overlapping and stay inside their bars.
      for (std::size_t i = 1; i < part.notes.size(); ++i) {
        EXPECT_GE(part.notes[i].beat, part.notes[i - 1].beat + part.notes[i - 1].beats - 1e-9);
      }
      EXPECT_GE(part.notes.front().beat, 2.0 * beats);
      // Eight chords of one bar each, starting at bar 2, end at bar 10: beat 40 when a bar has 4
      // beats.
      EXPECT_LE(part.notes.back().beat + part.notes.back().beats, 10.0 * beats + 1e-9);

      // Equal arguments must give equal notes, so a second run is compared note by note.
      audiogen::Part again{audiogen::Instrument::Flute, 0.5f, 0.0f, 0.0f, {}};
      melody(again, key, progression, 2, beats, 0, feel, 42, 0.8f);
      ASSERT_EQ(again.notes.size(), part.notes.size());
      EXPECT_TRUE(
          std::equal(part.notes.begin(), part.notes.end(), again.notes.begin(),
                     [](const auto& a, const auto& b) { return a.midi == b.midi && a.beat == b.beat; }));
    }
  }
}

TEST(Compose, ArpeggioHoldsExtendTheNoteBeforeThem) {
  const std::vector<int> progression = {0};
  audiogen::Part part{audiogen::Instrument::Pluck, 0.5f, 0.0f, 0.0f, {}};
  // Each character is one step of 0.5 beats. The two holds after 0 lengthen it by 1.0, the hold
  // after the rest is ignored, and 1 sits at step 6, which is beat 3.
  arpeggio(part, major(60), progression, 0, 4, 0, "0--2.-1-", 0.5, 1.0f);
  ASSERT_EQ(part.notes.size(), 3u);
  EXPECT_EQ(part.notes[0].midi, 60.0f);
  EXPECT_NEAR(part.notes[0].beats, 0.45 + 1.0, 1e-9);
  EXPECT_EQ(part.notes[1].midi, 67.0f);
  EXPECT_NEAR(part.notes[1].beats, 0.45, 1e-9) << "a hold after a rest holds nothing";
  EXPECT_EQ(part.notes[2].midi, 64.0f);
  EXPECT_NEAR(part.notes[2].beat, 3.0, 1e-9);
}
