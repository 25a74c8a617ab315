// Whether the program's sound was heard whole, on a real server that may
// itself drop samples. A play that comes out cut is the program's fault
// unless the server recorded, at the time of each hole, that it missed a
// processing cycle (AudioServer::DropsSince), or had just said that it would
// not log more of them for a while. Only then is it played again, and only
// a few times.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/AudioServer.h"
#include "support/MonitorRecorder.h"
#include "support/SoundCompare.h"

namespace testing_support {

// One sound looked for in a recording.
struct Heard {
    std::string what;  // for messages: the file's name, "the click"
    Missing missing;   // empty text when whole
    // Each hole's stretch of the file, and when it was at the device; the
    // times are max() where the recording cannot place it.
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::chrono::steady_clock::time_point>> when;
    // Nothing heard at all: its time is the whole recording's.
    bool wholeSoundMissing = false;
};

// Looks for file in samples that the recorder recorded from sample base on.
Heard CheckHeard(std::string what, const std::vector<std::int16_t>& file, const std::vector<std::int16_t>& samples,
                 std::size_t base, const MonitorRecorder& recorder);

// Plays more than once only for the server's drops, at most this often.
inline constexpr int kMaxPlays = 5;

// How far from a hole the server's record of a missed cycle may lie. The
// record is written when the late node wakes, at the end of the cycles it
// missed; the hole's time comes from when the recorder received it, up to a
// cycle and the recorder's own latency after the device played it. Two
// cycles and a margin either way.
inline constexpr auto kNearHole = std::chrono::milliseconds(2 * kPipeWireQuantum * 1000 / kDeviceRate + 100);

struct Judgement {
    enum class Verdict {
        kWhole,      // a play came out whole
        kCut,        // a hole the server did not record: the program's
        kServerCut,  // every play cut where the server recorded drops
    };
    Verdict verdict = Verdict::kWhole;
    int plays = 0;
    // kCut and kServerCut: what is missing, and what the server recorded.
    // kWhole after more than one play: why the earlier ones were played again.
    std::string message;
};

// Calls play (which plays, records and looks for each sound in what was
// recorded) until a play comes out whole, a play is cut where the server
// recorded no drop, or kMaxPlays plays were all cut where it did. Then a
// hole at the same place of a sound in every play is the program's (a
// server's drops do not fall in one place time after time); so is one that
// only a held-back log covered, where every play was cut near it; the rest
// is the server's (kServerCut).
Judgement JudgePlays(AudioServer& server, const std::function<std::vector<Heard>()>& play);

// The same, with the server's record read through dropsSince (as
// AudioServer::DropsSince); serverName is for messages.
using DropRecord = std::function<std::vector<ServerDrop>(std::chrono::steady_clock::time_point since)>;
Judgement JudgePlays(const std::string& serverName, const DropRecord& dropsSince,
                     const std::function<std::vector<Heard>()>& play);

// The server's records, one a line, timed from start.
std::string DescribeDrops(const std::vector<ServerDrop>& drops, std::chrono::steady_clock::time_point start);

// In a test: a failure for kCut; the judgement printed otherwise, when there
// is something to say. True for kServerCut, which the test reports as a
// skip once its other checks are done: a failure would blame the program
// for the machine, and the message says which.
bool Report(const Judgement& judgement);

}  // namespace testing_support
