// The program's real sound output against a real audio server: a private
// PulseAudio or PipeWire server with a null sink, whose monitor is recorded
// while the bundle's sounds play through the real system services. What the
// device played is then compared with each file, window by window; a hole
// fails the test unless the server recorded that it dropped samples then
// (SoundJudge).
#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioOutput.h"
#include "platform/Services.h"
#include "platform/Sound.h"
#include "platform/Wav.h"
#include "support/AudioServer.h"
#include "support/MonitorRecorder.h"
#include "support/SoundCompare.h"
#include "support/SoundFiles.h"
#include "support/SoundJudge.h"

using testing_support::AlignInRecording;
using testing_support::AudioServer;
using testing_support::CheckHeard;
using testing_support::Heard;
using testing_support::JudgePlays;
using testing_support::LoadBundleWav;
using testing_support::MonitorRecorder;
using testing_support::MonoSamples;
using testing_support::WaitWhilePlaying;
using testing_support::YieldFor;

namespace {

class SoundOutputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!Server().Ok()) return;
        recorder_ = std::make_unique<MonitorRecorder>(Server());
        recorderOk_ = recorder_->Start();
        if (!recorderOk_) return;
        // The first sound also connects the program to the server, which a
        // loaded machine can make slower than a click's wait: connected
        // first, every test's sounds are heard from their start.
        tk::SetServices(nullptr);
        const tk::WavData wav = LoadBundleWav("myBeep.wav");
        const tk::Sound click = tk::Sound::FromWav(wav);
        for (int tries = 0; tries < 20; ++tries) {
            const auto heard = Record([&] { click.Play(); }, {click});
            if (AlignInRecording(MonoSamples(wav), heard) >= 0) break;
        }
    }
    static void TearDownTestSuite() { recorder_.reset(); }

    static AudioServer& Server() { return testing_support::ProcessAudioServer(); }

    void SetUp() override {
        ASSERT_TRUE(Server().Ok()) << "the test's own audio server (" << Server().Name()
                                   << ") did not start: " << Server().Error();
        ASSERT_TRUE(recorderOk_) << "the sink's monitor could not be recorded: " << recorder_->Error();
        tk::SetServices(nullptr);  // the real services, sound output included
    }

    // Plays what play starts, waits while the sounds play and a little
    // longer, and gives back what the device played meanwhile.
    static std::vector<std::int16_t> Record(const std::function<void()>& play,
                                            const std::vector<tk::Sound>& sounds, std::size_t* mark = nullptr) {
        const std::size_t from = recorder_->Mark();
        if (mark) *mark = from;
        play();
        WaitWhilePlaying(sounds, 10000);
        YieldFor(300);  // whatever the device plays late is recorded too
        return recorder_->Since(from);
    }

    // Plays the sound, judged: whether the test goes on, or is to be
    // skipped as the server dropped samples in every play.
    static bool ServerCutEveryPlay(const tk::WavData& wav, const std::string& what) {
        const tk::Sound sound = tk::Sound::FromWav(wav);
        const auto file = MonoSamples(wav);
        return testing_support::Report(JudgePlays(Server(), [&] {
            std::size_t mark = 0;
            const auto heard = Record([&] { sound.Play(); }, {sound}, &mark);
            return std::vector<Heard>{CheckHeard(what, file, heard, mark, *recorder_)};
        }));
    }

    static std::unique_ptr<MonitorRecorder> recorder_;
    static bool recorderOk_;
};

std::unique_ptr<MonitorRecorder> SoundOutputTest::recorder_;
bool SoundOutputTest::recorderOk_ = false;

TEST_F(SoundOutputTest, EverySoundOfTheBundleIsHeardWhole) {
    std::string serverCut;
    for (const char* name : {"myBeep.wav", "CorrectAnswer.wav", "WrongAnswer.wav", "chime.wav"}) {
        SCOPED_TRACE(name);
        const tk::WavData wav = LoadBundleWav(name);
        ASSERT_GT(wav.samples.size(), 0u);
        if (ServerCutEveryPlay(wav, name)) serverCut += std::string(serverCut.empty() ? "" : ", ") + name;
    }
    if (!serverCut.empty()) GTEST_SKIP() << "the server dropped samples in every play of " << serverCut;
}

// Every window switch plays the click: each time it is heard whole.
TEST_F(SoundOutputTest, ASoundPlayedAgainIsHeardWholeEachTime) {
    const tk::WavData wav = LoadBundleWav("myBeep.wav");
    int serverCut = 0;
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE("click " + std::to_string(i));
        serverCut += ServerCutEveryPlay(wav, "click " + std::to_string(i));
    }
    if (serverCut > 0) GTEST_SKIP() << "the server dropped samples in every play of " << serverCut << " of 4 clicks";
}

// The right-answer sound plays on while the next card's click sounds over it:
// each is heard whole in the mix.
TEST_F(SoundOutputTest, OverlappingSoundsDoNotCutEachOther) {
    const tk::WavData longWav = LoadBundleWav("CorrectAnswer.wav");
    const tk::WavData shortWav = LoadBundleWav("myBeep.wav");
    const tk::Sound longSound = tk::Sound::FromWav(longWav);
    const tk::Sound shortSound = tk::Sound::FromWav(shortWav);

    const auto longFile = MonoSamples(longWav);
    const auto shortFile = MonoSamples(shortWav);

    const auto judgement = JudgePlays(Server(), [&] {
        std::size_t mark = 0;
        auto heard = Record(
            [&] {
                longSound.Play();
                YieldFor(150);
                shortSound.Play();
            },
            {longSound, shortSound}, &mark);
        std::vector<Heard> found{CheckHeard("the long sound", longFile, heard, mark, *recorder_)};

        // What is left once the long sound is taken out is the click, looked
        // for from 40 ms into the long sound on: the monitor may miss a
        // stream's first milliseconds, which the server skips to start it at
        // once, and that leaves some of the long sound's head behind. The
        // click was played 150 ms after the long sound, but PipeWire starts a
        // stream on a cycle's edge: it can be heard two 46 ms cycles sooner.
        const long at = AlignInRecording(longFile, heard);
        if (at < 0) return found;  // nothing heard: the long sound's check says so
        for (std::size_t i = 0; i < longFile.size() && static_cast<std::size_t>(at) + i < heard.size(); ++i)
            heard[static_cast<std::size_t>(at) + i] =
                static_cast<std::int16_t>(heard[static_cast<std::size_t>(at) + i] - longFile[i]);
        const long restFrom = std::min<long>(at + testing_support::kDeviceRate / 25, static_cast<long>(heard.size()));
        const std::vector<std::int16_t> rest(heard.begin() + restFrom, heard.end());
        found.push_back(CheckHeard("the click", shortFile, rest, mark + static_cast<std::size_t>(restFrom), *recorder_));
        return found;
    });
    if (testing_support::Report(judgement)) GTEST_SKIP() << "the server dropped samples in every play";
}

// The sound with ms of it silent from fromMs on: a hole made before the
// server is given the samples, as a fault of the program's would make it.
tk::WavData WithSilence(tk::WavData wav, int fromMs, int ms) {
    const std::size_t frame = static_cast<std::size_t>(wav.blockAlign);
    const auto at = [&](int t) {
        return std::min(wav.samples.size(), static_cast<std::size_t>(wav.sampleRate) * static_cast<std::size_t>(t) /
                                                1000 * frame);
    };
    std::fill(wav.samples.begin() + static_cast<long>(at(fromMs)), wav.samples.begin() + static_cast<long>(at(fromMs + ms)),
              wav.bitsPerSample == 8 ? 0x80 : 0);
    return wav;
}

// What the judgement rests on, on the server at hand: a hole in what the
// program gives the server is the program's, whatever the server drops
// meanwhile, and however often it is played.
TEST_F(SoundOutputTest, AHoleInTheProgramsSoundIsTheProgramsOnEveryServer) {
    const tk::WavData wav = LoadBundleWav("CorrectAnswer.wav");
    const tk::Sound sound = tk::Sound::FromWav(WithSilence(wav, 200, 20));
    const auto file = MonoSamples(wav);
    const auto judgement = JudgePlays(Server(), [&] {
        std::size_t mark = 0;
        const auto heard = Record([&] { sound.Play(); }, {sound}, &mark);
        return std::vector<Heard>{CheckHeard("CorrectAnswer.wav", file, heard, mark, *recorder_)};
    });
    std::printf("after %d plays: %s\n", judgement.plays, judgement.message.c_str());
    EXPECT_EQ(judgement.verdict, testing_support::Judgement::Verdict::kCut);
}

// And a stalled server is not blamed on the program: the PulseAudio service
// stopped for 120 ms in the first play, as an unsteady machine stops it. On
// PipeWire that cuts the play, and the server's record of the cycles it
// missed then has the sound played again. PulseAudio's null sink renders on
// from where it stood: nothing is cut, which is why its plays are judged
// without a record.
TEST_F(SoundOutputTest, AStalledServerIsNotBlamedOnTheProgram) {
    const tk::WavData wav = LoadBundleWav("chime.wav");
    const tk::Sound sound = tk::Sound::FromWav(wav);
    const auto file = MonoSamples(wav);
    int plays = 0;
    const auto judgement = JudgePlays(Server(), [&] {
        std::size_t mark = 0;
        const auto heard = Record(
            [&] {
                sound.Play();
                if (++plays > 1) return;
                YieldFor(600);
                Server().StallPulseService();
                std::this_thread::sleep_for(std::chrono::milliseconds(120));
                Server().Resume();
            },
            {sound}, &mark);
        return std::vector<Heard>{CheckHeard("chime.wav", file, heard, mark, *recorder_)};
    });
    std::printf("after %d plays: %s\n", judgement.plays, judgement.message.c_str());
    EXPECT_NE(judgement.verdict, testing_support::Judgement::Verdict::kCut) << judgement.message;
    if (Server().Name() == "pipewire")
        EXPECT_GE(judgement.plays, 2) << "the stall cut nothing";
    else
        EXPECT_EQ(judgement.plays, 1) << "the stall cut the sound";
}

// The program's own audio thread held up for 400 ms in the middle of the
// chime, as a loaded machine can hold it up: the server has been given
// enough of the sound ahead to play on.
TEST_F(SoundOutputTest, ASoundIsHeardWholeWhileTheAudioThreadIsHeldUp) {
    const tk::WavData wav = LoadBundleWav("chime.wav");
    const tk::Sound sound = tk::Sound::FromWav(wav);
    const auto file = MonoSamples(wav);
    const auto judgement = JudgePlays(Server(), [&] {
        std::size_t mark = 0;
        const auto heard = Record(
            [&] {
                sound.Play();
                YieldFor(400);
                tk::HoldUpAudioThread(400);
            },
            {sound}, &mark);
        return std::vector<Heard>{CheckHeard("chime.wav", file, heard, mark, *recorder_)};
    });
    if (testing_support::Report(judgement)) GTEST_SKIP() << "the server dropped samples in every play";
}

}  // namespace
