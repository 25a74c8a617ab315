#include "support/SoundJudge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kNear = kNearHole;
// How far, in the sound, one play's hole may lie from another's and still be
// the same: a cycle, and a window of the comparison.
constexpr long kNearInSound = kPipeWireQuantum + kDeviceRate / 50;

long Ms(long samples) { return std::lround(static_cast<double>(samples) * 1000 / kDeviceRate); }

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// "(paplay-0) client missed 1 wakeups": the server's words, without the
// log's own head.
std::string Said(const std::string& line) {
    const std::size_t at = line.rfind("] ");
    return at == std::string::npos ? line : line.substr(at + 2);
}

std::string Spans(const std::vector<std::pair<long, long>>& spans) {
    std::ostringstream out;
    for (std::size_t i = 0; i < spans.size(); ++i)
        out << (i ? ", " : "") << Ms(spans[i].first) << "-" << Ms(spans[i].second) << " ms";
    return out.str();
}

}  // namespace

// The records during a play, timed from its start.
std::string DescribeDrops(const std::vector<ServerDrop>& drops, Clock::time_point start) {
    std::ostringstream out;
    for (const auto& d : drops) {
        out << "\n      at " << std::lround(MsBetween(start, d.when)) << " ms: " << Said(d.line);
        if (d.until > d.when)
            out << " (and no more such lines until " << std::lround(MsBetween(start, d.until)) << " ms)";
    }
    return out.str();
}

namespace {

// How the server's record speaks for a hole at [from, to].
enum class Record {
    kNone,      // it says nothing of that time
    kHeldBack,  // it had just said it would log no more such lines a while
    kAtTheHole, // a missed cycle near the hole
};

Record RecordOfHole(const std::vector<ServerDrop>& drops, Clock::time_point from, Clock::time_point to) {
    if (to == Clock::time_point::max()) return Record::kNone;
    Record found = Record::kNone;
    for (const auto& d : drops) {
        if (d.streamRanDry) continue;
        if (d.when <= to + kNear && d.when >= from - kNear) return Record::kAtTheHole;
        if (d.when <= to + kNear && d.until >= from - kNear) found = Record::kHeldBack;
    }
    return found;
}

// Stretches of the file missing in every one of the plays.
std::vector<std::pair<long, long>> MissingEveryTime(const std::vector<std::vector<std::pair<long, long>>>& plays) {
    std::vector<std::pair<long, long>> common = plays.front();
    for (std::size_t p = 1; p < plays.size(); ++p) {
        std::vector<std::pair<long, long>> next;
        for (const auto& a : common)
            for (const auto& b : plays[p])
                if (std::max(a.first, b.first) < std::min(a.second, b.second))
                    next.emplace_back(std::max(a.first, b.first), std::min(a.second, b.second));
        common = std::move(next);
    }
    return common;
}

}  // namespace

Heard CheckHeard(std::string what, const std::vector<std::int16_t>& file, const std::vector<std::int16_t>& samples,
                 std::size_t base, const MonitorRecorder& recorder) {
    Heard heard;
    heard.what = std::move(what);
    const long at = AlignInRecording(file, samples);
    heard.missing = FindMissing(file, samples, at);
    if (at < 0) {
        // Not heard at all: the hole is wherever the sound was to be, any
        // time during the recording.
        heard.wholeSoundMissing = true;
        const auto last = samples.empty() ? Clock::time_point::max() : recorder.TimeOf(base + samples.size() - 1);
        heard.when.assign(heard.missing.spans.size(), {recorder.TimeOf(base), last});
        return heard;
    }
    for (const auto& [from, to] : heard.missing.spans) {
        const std::size_t first = base + static_cast<std::size_t>(at + from);
        const std::size_t last = base + static_cast<std::size_t>(at + to - 1);
        heard.when.emplace_back(recorder.TimeOf(first), recorder.TimeOf(last));
    }
    return heard;
}

Judgement JudgePlays(AudioServer& server, const std::function<std::vector<Heard>()>& play) {
    return JudgePlays(server.Name(), [&](Clock::time_point since) { return server.DropsSince(since); }, play);
}

Judgement JudgePlays(const std::string& serverName, const DropRecord& dropsSince,
                     const std::function<std::vector<Heard>()>& play) {
    Judgement j;
    std::ostringstream excused;
    // Holes the log was only holding back on: which sound, which play, where.
    struct HeldBack {
        std::string what;
        int play;
        std::pair<long, long> span;
    };
    std::vector<HeldBack> heldBackOnly;
    // Per sound: where it was cut in each play so far.
    std::vector<std::pair<std::string, std::vector<std::vector<std::pair<long, long>>>>> cuts;
    while (j.plays < kMaxPlays) {
        ++j.plays;
        const auto start = Clock::now();
        const std::vector<Heard> heard = play();
        std::vector<const Heard*> cut;
        for (const Heard& h : heard)
            if (!h.missing.text.empty()) cut.push_back(&h);
        if (cut.empty()) {
            j.verdict = Judgement::Verdict::kWhole;
            j.message = excused.str();
            return j;
        }
        // Records from a cycle before the play: the first hole may be where
        // the stream began.
        const std::vector<ServerDrop> drops = dropsSince(start - kNear);
        std::ostringstream why;
        for (const Heard* h : cut) {
            for (std::size_t i = 0; i < h->missing.spans.size(); ++i) {
                const auto [from, to] = h->when[i];
                const Record record = RecordOfHole(drops, from, to);
                if (record == Record::kHeldBack) heldBackOnly.push_back({h->what, j.plays, h->missing.spans[i]});
                if (record != Record::kNone) {
                    why << "\n    " << h->what << " missing " << Spans({h->missing.spans[i]})
                        << (record == Record::kAtTheHole ? " (a missed cycle recorded at it)"
                                                         : " (the log holding back more lines then)");
                    continue;
                }
                std::ostringstream out;
                out << "play " << j.plays << ": " << h->what << ": " << h->missing.text << "\n  ";
                if (h->wholeSoundMissing)
                    out << "The server (" << serverName << ") recorded no missed cycle during the recording";
                else
                    out << "The server (" << serverName << ") recorded no missed cycle when the device played "
                        << Spans({h->missing.spans[i]}) << " of it";
                out << (drops.empty() ? "; it recorded none during the play."
                                      : "; what it recorded during the play:" + DescribeDrops(drops, start));
                j.verdict = Judgement::Verdict::kCut;
                j.message = excused.str() + out.str();
                return j;
            }
            auto it = std::find_if(cuts.begin(), cuts.end(), [&](const auto& c) { return c.first == h->what; });
            if (it == cuts.end()) it = cuts.insert(cuts.end(), {h->what, {}});
            it->second.push_back(h->missing.spans);
        }
        excused << "play " << j.plays << " was cut where the server (" << serverName
                << ") recorded that it missed cycles:" << why.str() << "\n    the server's records:"
                << DescribeDrops(drops, start) << "\n";
    }
    for (const auto& [what, plays] : cuts) {
        if (plays.size() < static_cast<std::size_t>(j.plays)) continue;
        const auto common = MissingEveryTime(plays);
        if (common.empty()) continue;
        j.verdict = Judgement::Verdict::kCut;
        j.message = excused.str() + what + ": " + Spans(common) + " of it was missing in every one of " +
                    std::to_string(j.plays) + " plays; the server's drops do not fall in one place every time, so "
                    "this hole is the program's.";
        return j;
    }
    // A hole only a held-back log covered may be the program's: it is,
    // if every other play was cut near the same place of the sound too (a
    // cycle the server skipped earlier in a play moves what follows by up
    // to a cycle).
    for (const HeldBack& hb : heldBackOnly) {
        const auto it = std::find_if(cuts.begin(), cuts.end(), [&](const auto& c) { return c.first == hb.what; });
        if (it == cuts.end() || it->second.size() < static_cast<std::size_t>(j.plays)) continue;
        const bool everyPlay = std::all_of(it->second.begin(), it->second.end(), [&](const auto& spans) {
            return std::any_of(spans.begin(), spans.end(), [&](const std::pair<long, long>& s) {
                return s.first <= hb.span.second + kNearInSound && s.second >= hb.span.first - kNearInSound;
            });
        });
        if (!everyPlay) continue;
        j.verdict = Judgement::Verdict::kCut;
        j.message = excused.str() + hb.what + " was cut near " + Spans({hb.span}) + " of it in every one of " +
                    std::to_string(j.plays) + " plays, and in play " + std::to_string(hb.play) +
                    " no missed cycle was recorded there (the log was only holding back more lines): this hole "
                    "is the program's.";
        return j;
    }
    j.verdict = Judgement::Verdict::kServerCut;
    j.message = excused.str() + "The server (" + serverName + ") dropped samples in every one of " +
                std::to_string(j.plays) + " plays, each time where it recorded missed cycles: this machine does "
                "not run it steadily enough to tell whether the program's sound is whole.";
    return j;
}

bool Report(const Judgement& judgement) {
    switch (judgement.verdict) {
        case Judgement::Verdict::kWhole:
            if (!judgement.message.empty())
                std::printf("heard whole at play %d; earlier plays:\n%s", judgement.plays, judgement.message.c_str());
            return false;
        case Judgement::Verdict::kCut:
            ADD_FAILURE() << judgement.message;
            return false;
        case Judgement::Verdict::kServerCut:
            std::printf("%s\n", judgement.message.c_str());
            return true;
    }
    return false;
}

}  // namespace testing_support
