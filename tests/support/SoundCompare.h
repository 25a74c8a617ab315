// Comparing a sound file with a recording of what a device played.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Wav.h"

namespace testing_support {

// The sound's samples as mono 16-bit (channels averaged, 8-bit centred).
std::vector<std::int16_t> MonoSamples(const tk::WavData& wav);

// Where the sound is over: past its last sample above 1% of its peak. The
// files end in near silence (the chime's last 10 ms are zeros).
long AudibleEnd(const std::vector<std::int16_t>& file);

// Where the file's samples best match in the recording (by the cross-
// correlation of their 1 ms envelopes, then to the sample on the waveform);
// -1 when the recording is silent.
long AlignInRecording(const std::vector<std::int16_t>& file, const std::vector<std::int16_t>& rec);

// Whether the recording holds the file whole from offset on. The file's level
// is scaled by the recording's level at the file's loudest 20 ms window
// (under a quarter of it there is too quiet), and then:
//  - every 20 ms window where the file is above 10% of its peak must carry
//    at least half the scaled level;
//  - from the file's first to its last 20 ms window above 1% of its peak,
//    taken in steps of about 1 ms (so a cut is caught wherever it falls),
//    every window must carry at least a quarter of the scaled level: the
//    quiet head and tail of a sound count too.
// Empty when whole; otherwise what is missing, and where, in ms.
std::string MissingFromRecording(const std::vector<std::int16_t>& file,
                                 const std::vector<std::int16_t>& rec, long offset);

// The same, with where: the stretches of the file, [from, to) in its samples,
// that the windows found short cover (merged where they touch). The whole
// file when nothing was heard; the loudest window when that is too quiet to
// judge the rest by.
struct Missing {
    std::string text;  // empty when whole
    std::vector<std::pair<long, long>> spans;
};
Missing FindMissing(const std::vector<std::int16_t>& file, const std::vector<std::int16_t>& rec, long offset);

}  // namespace testing_support
