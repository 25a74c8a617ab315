// The sound output against a real audio server that stops answering: one
// that hangs (stopped, as a hung process is) and one that dies. Sounds may
// be lost meanwhile, but no call waits on the server, the event loop turns,
// every wait ends on time, and once the server is back sounds are heard
// whole again. Also: IsPlaying against what the device really played.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "flow/wExSel.h"
#include "flow/wWelcome.h"
#include "platform/Application.h"
#include "platform/AudioOutput.h"
#include "platform/Services.h"
#include "platform/Sound.h"
#include "shell/App.h"
#include "shell/BundleMedia.h"
#include "support/AudioServer.h"
#include "support/FakeServices.h"
#include "support/Helpers.h"
#include "support/MonitorRecorder.h"
#include "support/SoundCompare.h"
#include "support/SoundFiles.h"
#include "support/SoundJudge.h"

using testing_support::AlignInRecording;
using testing_support::AudioServer;
using testing_support::CheckHeard;
using testing_support::kDeviceRate;
using testing_support::Heard;
using testing_support::JudgePlays;
using testing_support::LoadBundleWav;
using testing_support::MonitorRecorder;
using testing_support::MonoSamples;
using testing_support::YieldFor;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Slack for a loaded machine on top of a bound the program keeps.
constexpr double kSlackMs = 150;

AudioServer& Server() { return testing_support::ProcessAudioServer(); }

class AudioServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Server().Ok()) << "the test's own audio server did not start: " << Server().Error();
        tk::SetServices(nullptr);  // the real services, sound output included
    }
    void TearDown() override { Server().Resume(); }

    // Plays the sound and looks for it in what the device played meanwhile,
    // through a recorder started on the server as it is now.
    static Heard Record(const tk::WavData& wav, const tk::Sound& sound) {
        MonitorRecorder rec(Server());
        EXPECT_TRUE(rec.Start()) << rec.Error();
        const std::size_t mark = rec.Mark();
        sound.Play();
        testing_support::WaitWhilePlaying({sound}, 10000);
        YieldFor(300);  // whatever the device plays late is recorded too
        return CheckHeard("the click", MonoSamples(wav), rec.Since(mark), mark, rec);
    }

    // Whether the sound is heard whole, judged over as many plays as the
    // server's drops allow. A first play already made is judged first.
    void ExpectHeardWhole(const tk::WavData& wav, std::vector<Heard> first = {}) {
        const tk::Sound sound = tk::Sound::FromWav(wav);
        const auto judgement = JudgePlays(Server(), [&] {
            if (!first.empty()) return std::exchange(first, {});
            return std::vector<Heard>{Record(wav, sound)};
        });
        // A server that dropped samples in every play cannot tell; the
        // test's other checks still hold, and it ends as skipped.
        serverCut_ = testing_support::Report(judgement) || serverCut_;
    }

    // Plays the sound until it is heard at all, within the time: Qt's audio
    // client reconnects to a server that went away on a timer of its own,
    // and sounds before that are lost. Then it must be heard whole.
    void ExpectHeardWholeOnceHeard(const tk::WavData& wav, int withinMs = 15000) {
        const tk::Sound sound = tk::Sound::FromWav(wav);
        const auto from = Clock::now();
        while (MsSince(from) < withinMs) {
            Heard heard = Record(wav, sound);
            if (heard.missing.text.rfind("nothing was heard", 0) == 0) continue;
            std::printf("heard whole or in part within %.0f ms\n", MsSince(from));
            ExpectHeardWhole(wav, {std::move(heard)});
            return;
        }
        ADD_FAILURE() << "nothing heard within " << withinMs / 1000 << " s";
    }

    // Whether the sound is heard at all within the time, played again and
    // again: Qt's audio client reconnects on a timer of its own.
    static bool HeardWithin(const tk::WavData& wav, int withinMs) {
        const tk::Sound sound = tk::Sound::FromWav(wav);
        const auto from = Clock::now();
        while (MsSince(from) < withinMs)
            if (!Record(wav, sound).wholeSoundMissing) return true;
        return false;
    }

    // Set when the server dropped samples in every play of a sound.
    bool serverCut_ = false;
};

#define SKIP_IF_THE_SERVER_CUT_EVERY_PLAY() \
    if (serverCut_) GTEST_SKIP() << "the server dropped samples in every play of a sound"

// What must hold while the server does not answer: every Play returns at
// once, the event loop goes on turning, and IsPlaying turns False by the
// sound's length and the margin.
void ExpectSoundsCostNothing(const tk::Sound& click) {
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start();

    double slowest = 0;
    Clock::time_point last{};
    for (int i = 0; i < 20; ++i) {
        last = Clock::now();
        click.Play();
        const double ms = MsSince(last);
        slowest = std::max(slowest, ms);
        EXPECT_LT(ms, 200) << "play " << i << " waited on the server";
        if (i < 19) YieldFor(10);
    }
    std::printf("slowest of 20 plays: %.3f ms\n", slowest);

    while (click.IsPlaying() && MsSince(last) < 5000) tk::Yield();
    const double waited = MsSince(last);
    const double bound = (click.Seconds() + tk::Sound::kDeviceMarginSeconds) * 1000;
    std::printf("IsPlaying False %.1f ms after the last play (bound %.0f ms)\n", waited, bound);
    EXPECT_LE(waited, bound + kSlackMs);
    EXPECT_GT(ticks, 20) << "the event loop stopped turning";
}

TEST_F(AudioServerTest, AHungServerCostsNoWaitAndIsHeardAgainOnceItAnswers) {
    const tk::WavData wav = LoadBundleWav("myBeep.wav");
    const tk::Sound click = tk::Sound::FromWav(wav);
    // Once connected, as a program that has played a sound before.
    ASSERT_NO_FATAL_FAILURE(ExpectHeardWholeOnceHeard(wav));
    ASSERT_FALSE(HasFailure());

    Server().Stall();
    ExpectSoundsCostNothing(click);
    Server().Resume();
    YieldFor(1500);  // what was asked for meanwhile is let go
    SCOPED_TRACE("after the server answered again");
    ExpectHeardWhole(wav);
    SKIP_IF_THE_SERVER_CUT_EVERY_PLAY();
}

TEST_F(AudioServerTest, AKilledServerCostsNoWaitAndARestartedOneIsHeard) {
    const tk::WavData wav = LoadBundleWav("myBeep.wav");
    const tk::Sound click = tk::Sound::FromWav(wav);
    ASSERT_NO_FATAL_FAILURE(ExpectHeardWholeOnceHeard(wav));
    ASSERT_FALSE(HasFailure());

    Server().Kill();
    ExpectSoundsCostNothing(click);
    ASSERT_TRUE(Server().Restart()) << Server().Error();
    SCOPED_TRACE("after the restart");
    ExpectHeardWholeOnceHeard(wav);
    SKIP_IF_THE_SERVER_CUT_EVERY_PLAY();
}

// For each sound: still playing when the device played its last sample,
// and no longer a margin later. The device's time of a sample comes from
// when the recorder received it, by the device's own clock (a server that
// skips cycles plays fewer samples in a second than its rate says).
//
// PipeWire runs at half its cycle here: the clock it gives a stream, which
// IsPlaying follows, is ahead of what its sink has played by up to a cycle
// (at 46 ms cycles measured up to 40 ms, more than the bound allows; at
// 23 ms, up to 16 ms). And a cycle the server skips after the stream's
// clock was last read puts the device behind that clock: a play out of the
// bounds is played again only when the server recorded missed cycles
// during it, as a cut play is in the whole-sound tests. Only the sound's
// end is timed, and only its end must be heard whole here.
TEST_F(AudioServerTest, IsPlayingFollowsTheDevice) {
    ASSERT_TRUE(Server().SetCycle(testing_support::kPipeWireQuantum / 2)) << Server().Error();
    struct FullCycleAtEnd {
        ~FullCycleAtEnd() { Server().SetCycle(0); }
    } fullCycle;
    ASSERT_TRUE(HeardWithin(LoadBundleWav("myBeep.wav"), 15000)) << "the click was not heard within 15 s";
    MonitorRecorder rec(Server());
    ASSERT_TRUE(rec.Start()) << rec.Error();
    const long cycle = Server().Cycle();
    for (const char* name : {"myBeep.wav", "CorrectAnswer.wav", "WrongAnswer.wav", "chime.wav"}) {
        SCOPED_TRACE(name);
        const tk::WavData wav = LoadBundleWav(name);
        const tk::Sound sound = tk::Sound::FromWav(wav);
        const auto file = MonoSamples(wav);
        const long size = static_cast<long>(file.size());
        // The end: the last 200 ms before the file's own silent tail, where
        // the whole file puts it. A cycle the server skipped earlier moves it
        // by whole cycles: failing that place, the nearest such one where
        // it is heard whole. (The tones repeat within a cycle, so the best
        // match of all could be a cycle off.)
        const long audibleEnd = testing_support::AudibleEnd(file);
        const long tailFrom = std::max(0L, audibleEnd - kDeviceRate / 5);
        const std::vector<std::int16_t> tail(file.begin() + tailFrom, file.begin() + audibleEnd);
        std::string excused;
        int play = 1;
        for (; play <= testing_support::kMaxPlays; ++play) {
            const auto start = Clock::now();
            const std::size_t mark = rec.Mark();
            sound.Play();
            while (sound.IsPlaying()) tk::Yield();
            const auto falseAt = Clock::now();
            YieldFor(400);
            const auto heard = rec.Since(mark);
            const long at = AlignInRecording(file, heard);
            long tailAt = -1;
            std::string cut = "nothing was heard";
            for (const long k : {0L, 1L, -1L, 2L, -2L}) {
                if (at < 0 || (k != 0 && cycle == 0)) break;
                const long off = at + tailFrom + k * cycle;
                if (off < 0) continue;
                const std::string missing = testing_support::MissingFromRecording(tail, heard, off);
                if (k == 0) cut = missing;
                if (missing.empty()) {
                    tailAt = off;
                    break;
                }
            }
            const std::size_t last = mark + static_cast<std::size_t>(tailAt + size - tailFrom - 1);
            const double afterLast =
                tailAt < 0 ? 0 : std::chrono::duration<double, std::milli>(falseAt - rec.TimeOf(last)).count();
            const bool inBounds = tailAt >= 0 && afterLast >= -30 && afterLast <= 250;
            const std::string what = tailAt < 0 ? "its end was not heard whole: " + cut
                                                : "IsPlaying False " + std::to_string(std::lround(afterLast)) +
                                                      " ms after the device's last sample";
            if (inBounds) {
                if (!excused.empty()) std::printf("%s: played again for the server's drops:\n%s", name, excused.c_str());
                std::printf("%s: IsPlaying False %.1f ms after the device's last sample\n", name, afterLast);
                break;
            }
            const auto drops = Server().DropsSince(start - testing_support::kNearHole);
            if (std::all_of(drops.begin(), drops.end(), [](const auto& d) { return d.streamRanDry; })) {
                ADD_FAILURE() << "play " << play << ": " << what << " (bounds -30 to 250 ms); the server ("
                              << Server().Name() << ") recorded no missed cycle during the play"
                              << testing_support::DescribeDrops(drops, start);
                break;
            }
            excused += "play " + std::to_string(play) + ": " + what +
                       ", where the server recorded missed cycles:" + testing_support::DescribeDrops(drops, start) +
                       "\n";
        }
        // The server's drops put a play out of the bounds now and then, not
        // every time: a program that does is at fault whatever the record.
        EXPECT_LE(play, testing_support::kMaxPlays)
            << "out of the bounds (-30 to 250 ms) in every one of " << testing_support::kMaxPlays << " plays:\n"
            << excused;
    }
}

// Through the real windows, on a server hung from before the first sound:
// "Begin" still leads to the selection window once the click's wait is over.
TEST_F(AudioServerTest, BeginShowsTheSelectionWithTheServerHung) {
    testing_support::FakeServices fakes;
    fakes.realSound = true;
    shell::_Startup();
    tk::RaiseApplicationOpen();
    wWelcome* welcome = wWelcome::IfOpen();
    ASSERT_NE(welcome, nullptr);

    Server().Stall();
    const auto pressed = Clock::now();
    testing_support::Click(*welcome->BevelButton1);
    ASSERT_TRUE(testing_support::WaitUntil([] { return wExSel::IfOpen() != nullptr; }, 10000));
    const double ms = MsSince(pressed);
    const double bound = (myBeep().Seconds() + tk::Sound::kDeviceMarginSeconds) * 1000;
    std::printf("\"Begin\" to the selection window with the server hung: %.1f ms (bound %.0f ms)\n", ms, bound);
    EXPECT_LE(ms, bound + kSlackMs);

    // The window takes input meanwhile too: Help opens at once.
    const auto asked = Clock::now();
    tk::ChooseMenuItem("TickmoorHelp");
    EXPECT_LT(MsSince(asked), 1000);
}

// How a program of the tests', run as a child, ended: what it printed up to
// a marker, and how long after the marker it ended.
struct ChildEnd {
    QByteArray out, err;
    bool sawMarker = false;
    bool ended = false;
    double msAfterMarker = 0;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
};

// Runs the program on the offscreen platform with this process's
// environment, where the server's address is set, and any extra variables;
// waits up to 20 s for the marker on its output, then up to 10 s for its end.
ChildEnd RunChild(const QString& program, const QStringList& args, const QByteArray& marker,
                  const QProcessEnvironment& extra = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString& name : extra.keys()) env.insert(name, extra.value(name));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(program, args);
    ChildEnd end;
    if (!child.waitForStarted(5000)) return end;
    QElapsedTimer t;
    t.start();
    while (!end.out.contains(marker) && t.elapsed() < 20000 && child.state() == QProcess::Running)
        if (child.waitForReadyRead(100)) end.out += child.readAllStandardOutput();
    end.sawMarker = end.out.contains(marker);
    const auto from = Clock::now();
    end.ended = child.waitForFinished(10000);
    end.msAfterMarker = MsSince(from);
    if (!end.ended) child.kill(), child.waitForFinished(2000);
    end.out += child.readAllStandardOutput();
    end.err = child.readAllStandardError();
    end.status = child.exitStatus();
    end.code = child.exitCode();
    return end;
}

// Quitting while the audio thread is held inside the audio system: the
// process still ends, at once and with status 0.
TEST_F(AudioServerTest, QuittingWithTheServerHungEndsTheProgram) {
    Server().Stall();
    const ChildEnd end = RunChild(QStringLiteral(TICKMOOR_QUIT_DRIVER), {}, "quit");
    ASSERT_TRUE(end.sawMarker) << "the program did not get as far as quitting";
    std::printf("Quit to the end of the process with the server hung: %.1f ms\n", end.msAfterMarker);
    ASSERT_TRUE(end.ended) << "still running 10 s after Quit";
    EXPECT_EQ(end.status, QProcess::NormalExit);
    EXPECT_EQ(end.code, 0);
    EXPECT_LT(end.msAfterMarker, 2000);
}

constexpr char kEndChildVariable[] = "TICKMOOR_TEST_END_WITH_THE_SERVER_HUNG";

// A process that ends without RunProgram (a test program, a benchmark)
// while the audio thread is held inside the audio system: Qt's teardown
// would wait on that thread for good. The process still ends, soon after
// its last test, without a crash; it cannot vouch for how it ended, so it
// reports failure, and says why. The child is this test program, running
// this test in the child's part: one play on the hung server, then return.
TEST(SoundOutputEndTest, AProcessEndingWithoutRunProgramWithTheServerHungStillEnds) {
    if (!qEnvironmentVariableIsEmpty(kEndChildVariable)) {
        tk::SetServices(nullptr);  // the real sound output, on the parent's hung server
        const tk::Sound click = tk::Sound::FromWav(LoadBundleWav("myBeep.wav"));
        click.Play();
        EXPECT_TRUE(testing_support::WaitWhilePlaying({click}, 5000));
        return;
    }
    ASSERT_TRUE(Server().Ok()) << "the test's own audio server did not start: " << Server().Error();
    Server().Stall();
    struct ResumeAtEnd {
        ~ResumeAtEnd() { Server().Resume(); }
    } resume;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment asChild;
    asChild.insert(QString::fromLatin1(kEndChildVariable), QStringLiteral("1"));
    const ChildEnd end =
        RunChild(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())},
                 "[  PASSED  ]", asChild);
    ASSERT_TRUE(end.out.contains("[  PASSED  ] 1 test")) << "the child's part did not pass:\n"
                                                         << end.out.toStdString();
    std::printf("last test to the end of the process with the server hung: %.1f ms\n", end.msAfterMarker);
    ASSERT_TRUE(end.ended) << "still running 10 s after its last test";
    EXPECT_EQ(end.status, QProcess::NormalExit) << end.err.toStdString();
    EXPECT_NE(end.code, 0);
    EXPECT_TRUE(end.err.contains("audio system")) << end.err.toStdString();
    EXPECT_LT(end.msAfterMarker, tk::kAudioStopLimitMs + 1000);
}

}  // namespace
