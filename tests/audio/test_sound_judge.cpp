// The judgement of cut plays, on scripted plays and server records: when a
// hole is the program's, when the server's record has a play played again,
// and when plays run out.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "support/AudioServer.h"
#include "support/SoundJudge.h"

using testing_support::Heard;
using testing_support::JudgePlays;
using testing_support::Judgement;
using testing_support::kDeviceRate;
using testing_support::kMaxPlays;
using testing_support::ServerDrop;

namespace {

using Clock = std::chrono::steady_clock;
using Verdict = Judgement::Verdict;

// Each hole reaches the judge twice: as a span of samples (milliseconds times kDeviceRate / 1000)
// and as a span of clock time counted from the play's start.
struct Hole {
    int fromMs, toMs;  // in the sound, which starts with the play
};
// One server record of a play, pushed as a ServerDrop whose start and end are clock times offset
// from that play's start.
struct Record {
    int atMs;
    // With -1 the drop ends at atMs, so it covers one instant; {300, 2300} covers a hole at 1500
    // but not one at 2600.
    int quietUntilMs = -1;  // the record holds back more of its kind until then
    // Gives the drop the underflow text instead of the client-missed one and sets its first field.
    bool streamRanDry = false;
};
struct Play {
    std::vector<Hole> holes;  // none: heard whole
    std::vector<Record> records;
    bool nothingHeard = false;
};

struct Case {
    std::string name;
    std::vector<Play> plays;  // the last one repeats
    Verdict verdict;
    // The play count JudgePlays must report, which is also checked against the plays the test
    // actually made.
    int playsMade;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

class SoundJudgeTest : public ::testing::TestWithParam<Case> {};

TEST_P(SoundJudgeTest, Judges) {
    const Case& c = GetParam();
    // Shared by all plays: each one appends its drops, and the lookup returns every drop whose end
    // is not before since, earlier plays' included.
    std::vector<ServerDrop> record;
    int made = 0;
    const auto judgement = JudgePlays(
        "pipewire", [&](Clock::time_point since) {
            std::vector<ServerDrop> out;
            for (const auto& d : record)
                if (d.until >= since) out.push_back(d);
            return out;
        },
        [&] {
            // Plays past the end of the list reuse the last one, so a case with one Play gives the
            // same outcome for every play the judge asks for.
            const Play& p = c.plays[std::min<std::size_t>(static_cast<std::size_t>(made), c.plays.size() - 1)];
            // Each play ten seconds after the last, so that no record of one
            // falls near another's holes.
            const auto start = Clock::now() + std::chrono::seconds(10 * made);
            // The start is taken before the count rises, so the first play starts now and play n
            // starts 10 n seconds later.
            ++made;
            const auto ms = [&](int t) { return start + std::chrono::milliseconds(t); };
            for (const Record& r : p.records)
                record.push_back({r.streamRanDry, ms(r.atMs), ms(r.quietUntilMs < 0 ? r.atMs : r.quietUntilMs),
                                  r.streamRanDry ? "[QtPulseAudio]: UNDERFLOW" : "(QtPulseAudio-0) client missed"});
            Heard heard;
            heard.what = "chime.wav";
            if (p.nothingHeard) {
                heard.missing.text = "nothing was heard";
                // Two seconds of samples from the play's start, matched in time by 300 ms before
                // to 2300 ms after, and marked as the whole sound missing.
                heard.missing.spans = {{0, 2 * kDeviceRate}};
                heard.when = {{ms(-300), ms(2300)}};  // the whole recording
                heard.wholeSoundMissing = true;
            }
            for (const Hole& h : p.holes) {
                // With several holes the text is set again each time, while spans and times gather
                // one pair per hole.
                heard.missing.text = "not all there";
                heard.missing.spans.emplace_back(h.fromMs * kDeviceRate / 1000, h.toMs * kDeviceRate / 1000);
                heard.when.emplace_back(ms(h.fromMs), ms(h.toMs));
            }
            return std::vector<Heard>{heard};
        });
    EXPECT_EQ(judgement.verdict, c.verdict) << judgement.message;
    EXPECT_EQ(judgement.plays, c.playsMade) << judgement.message;
    // The judge's count must equal the plays asked for through the callback.
    EXPECT_EQ(made, judgement.plays);
}

// A 46 ms hole 300 ms in, used by most cases; a record at 330 falls inside it and one at 900 does
// not.
const Hole kAt300{300, 346};

// In each Play the first braces list holes and the second lists records as {atMs, quietUntilMs,
// streamRanDry}; a case that expects kMaxPlays plays its last Play until the judge's limit.
INSTANTIATE_TEST_SUITE_P(
    CutPlays, SoundJudgeTest,
    ::testing::Values(
        Case{"WholeAtOnce", {Play{}}, Verdict::kWhole, 1},
        Case{"CutWithNoRecordIsTheProgramsAtOnce", {Play{{kAt300}, {}}}, Verdict::kCut, 1},
        Case{"CutWhereTheServerRecordedAMissIsPlayedAgain", {Play{{kAt300}, {{330}}}, Play{}}, Verdict::kWhole, 2},
        Case{"ARecordFarFromTheHoleExplainsNothing", {Play{{kAt300}, {{900}}}}, Verdict::kCut, 1},
        Case{"TheProgramsStreamRunningDryIsTheProgramsAtOnce", {Play{{kAt300}, {{320, -1, true}}}}, Verdict::kCut, 1},
        Case{"OneHoleOfTwoWithoutARecordIsTheProgramsAtOnce",
             {Play{{kAt300, {1300, 1346}}, {{330}}}}, Verdict::kCut, 1},
        Case{"AHoleWhileTheLogHoldsBackMoreIsPlayedAgain", {Play{{{1500, 1546}}, {{300, 2300}}}, Play{}},
             Verdict::kWhole, 2},
        Case{"AHoleAfterTheLogSpeaksAgainIsTheProgramsAtOnce", {Play{{{2600, 2646}}, {{300, 2300}}}},
             Verdict::kCut, 1},
        Case{"NothingHeardWithNoRecordIsTheProgramsAtOnce", {Play{{}, {}, true}}, Verdict::kCut, 1},
        Case{"NothingHeardWhereTheServerMissedIsPlayedAgain", {Play{{}, {{1900}}, true}, Play{}}, Verdict::kWhole, 2},
        Case{"NothingHeardEveryTimeIsTheProgramsWhateverTheRecord", {Play{{}, {{1900}}, true}}, Verdict::kCut,
             kMaxPlays},
        Case{"CutEveryTimeWhereTheServerMissedIsTheServers",
             {Play{{{100, 146}}, {{120}}}, Play{{{700, 746}}, {{720}}}, Play{{{1300, 1346}}, {{1320}}},
              Play{{kAt300}, {{330}}}, Play{{{1000, 1046}}, {{1020}}}},
             Verdict::kServerCut, kMaxPlays},
        Case{"CutEveryTimeWithAHoleUnderAHeldBackLogElsewhereEachTimeIsTheServers",
             {Play{{{100, 146}}, {{120}}}, Play{{{1500, 1546}}, {{300, 2300}}}, Play{{{700, 746}}, {{720}}}},
             Verdict::kServerCut, kMaxPlays},
        Case{"CutNearOnePlaceEveryTimeUnderAHeldBackLogIsThePrograms",
             {Play{{{260, 280}}, {{270}}}, Play{{{198, 222}}, {{-500, 1500}}}}, Verdict::kCut, kMaxPlays},
        Case{"CutAtOnePlaceEveryTimeIsTheProgramsWhateverTheRecord",
             {Play{{kAt300, {1000, 1046}}, {{330}, {1020}}}, Play{{{290, 336}}, {{320}}}}, Verdict::kCut, kMaxPlays}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
