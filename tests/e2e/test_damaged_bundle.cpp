// A damaged bundle met through the program's own start-up: each failure
// shows its message and ends the program, or the program does without, as
// it should; never a crash or a hang.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "cards/mGlobals.h"
#include "clock_exercise/wArabicClock.h"
#include "flow/wExSel.h"
#include "flow/wWelcome.h"
#include "info/wHelp.h"
#include "platform/Application.h"
#include "shell/App.h"
#include "support/FakeServices.h"
#include "support/FixtureBundle.h"
#include "support/Helpers.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

class DamagedBundle : public ::testing::Test {
protected:
    void Start(FixtureBundle& b) {
        // The executable is pointed at this bundle before _Startup runs, and the application-open
        // event is raised only after start-up has finished.
        fakes.executable = b.Executable();
        shell::_Startup();
        tk::RaiseApplicationOpen();
    }

    // Welcome, "Begin", the standard face: the first card is loaded 5 ms later.
    void PlayUntilTheFirstCard() {
        ASSERT_NE(wWelcome::IfOpen(), nullptr);
        Click(*wWelcome::IfOpen()->BevelButton1);
        ASSERT_NE(wExSel::IfOpen(), nullptr);
        Click(*wExSel::IfOpen()->StaticText1);
        // Quitting also ends the wait, so a bundle that makes the program quit stops this wait at
        // once instead of running into the timeout. Otherwise the card counts as loaded once the
        // clock window's canvas shows the same picture as pClockFace.
        ASSERT_TRUE(WaitUntil([] {
            return tk::Quitting() || (wArabicClock::IfOpen() && !mGlobals::pClockFace.IsNil() &&
                                      wArabicClock::IfOpen()->Canvas1->Backdrop() == mGlobals::pClockFace);
        }));
    }

    // Requires exactly one alert carrying this message. The program must be quitting with exit
    // status 0, which is an orderly end, unlike the nonzero status of an escaped error. No window
    // may remain open, and pClockFace must be back to nil. Streaming the message into the size
    // check makes a failure name the expected alert.
    void ExpectQuitWith(const char* message) {
        ASSERT_EQ(fakes.alerts.size(), 1u) << message;
        EXPECT_EQ(fakes.alerts[0], message);
        EXPECT_TRUE(tk::Quitting());
        EXPECT_EQ(tk::ExitStatus(), 0);
        EXPECT_TRUE(tk::Window::OpenWindows().empty());
        EXPECT_TRUE(mGlobals::pClockFace.IsNil());
    }

    FakeServices fakes;
};

TEST_F(DamagedBundle, RenamedBundle) {
    FixtureBundle b("Tickmoor copy.app");
    // The full set of files is copied under another bundle name. Start-up still opens its windows,
    // and the error with code 100 shows only once play reaches the first card.
    b.CopyAll();
    Start(b);
    EXPECT_NE(wWelcome::IfOpen(), nullptr);  // the program starts and shows its windows
    PlayUntilTheFirstCard();
    ExpectQuitWith("Program has been renamed.  Error.  [100]");
}

TEST_F(DamagedBundle, NoContentsFolder) {
    FixtureBundle b;
    // Removing Contents also takes away the pictures and sounds. Code 200 tells this case apart
    // from the lost Resources folder, which gives 300.
    fs::remove_all(b.Bundle() / "Contents");
    Start(b);
    PlayUntilTheFirstCard();  // no pictures and no click sound: blank, and no wait
    ExpectQuitWith("Program resources damaged. [200]");
}

TEST_F(DamagedBundle, NoResourcesFolder) {
    FixtureBundle b;
    fs::remove_all(b.Resources());
    Start(b);
    PlayUntilTheFirstCard();
    ExpectQuitWith("Program resources damaged. [300]");
}

TEST_F(DamagedBundle, NoCardFile) {
    FixtureBundle b;
    b.CopyAll();
    // A missing card file gives 401, while one that is present but unreadable gives 400.
    b.Remove("ProgramResources1");
    Start(b);
    PlayUntilTheFirstCard();
    ExpectQuitWith("Resource File Not Found.  [401]");
}

TEST_F(DamagedBundle, CardFileThatIsNotAResourceFile) {
    FixtureBundle b;
    b.CopyAll();
    // 300 bytes of 'x' give a file with the right name whose contents are not a resource file.
    b.Write("ProgramResources1", std::string(300, 'x'));
    Start(b);
    PlayUntilTheFirstCard();
    ExpectQuitWith("Resource File Damaged.  [400]");
}

TEST_F(DamagedBundle, CardFileWithoutThePictureAskedFor) {
    FixtureBundle b;
    b.CopyAll();
    b.BreakPictureIds("ProgramResources1");
    Start(b);
    PlayUntilTheFirstCard();  // would wait for ever for a picture that cannot come
    ExpectQuitWith("Resource File Damaged.  [400]");
}

TEST_F(DamagedBundle, MissingPictureLeavesItsCanvasBlankAndTheRoundGoesOn) {
    FixtureBundle b;
    b.CopyAll();
    // With these two pictures removed there is no alert and no quitting: only the affected
    // canvases stay blank.
    b.Remove("exSel_Standard.bmp");
    b.Remove("tickmoorLogo.bmp");
    Start(b);
    ASSERT_NE(wWelcome::IfOpen(), nullptr);
    EXPECT_TRUE(wWelcome::IfOpen()->Canvas1->Backdrop().IsNil());
    Click(*wWelcome::IfOpen()->BevelButton1);
    ASSERT_NE(wExSel::IfOpen(), nullptr);
    EXPECT_TRUE(wExSel::IfOpen()->Canvas1->Backdrop().IsNil());
    // Canvas2's picture is still there, so only the canvas whose file was removed is blank.
    EXPECT_FALSE(wExSel::IfOpen()->Canvas2->Backdrop().IsNil());
    Click(*wExSel::IfOpen()->Canvas1);  // the blank picture still chooses
    ASSERT_TRUE(WaitUntil([] { return wArabicClock::IfOpen() && !mGlobals::pClockFace.IsNil(); }));
    EXPECT_TRUE(fakes.alerts.empty());
    EXPECT_FALSE(tk::Quitting());
}

TEST_F(DamagedBundle, MissingClickSoundMakesTheWaitsReturnAtOnce) {
    FixtureBundle b;
    b.CopyAll();
    // With no sounds, fakes.played stays empty and the first card is still reached.
    b.Remove("myBeep.wav");
    b.Remove("chime.wav");
    Start(b);
    PlayUntilTheFirstCard();
    EXPECT_NE(wArabicClock::IfOpen(), nullptr);
    EXPECT_TRUE(fakes.alerts.empty());
    EXPECT_TRUE(fakes.played.empty());
}

TEST_F(DamagedBundle, MissingHelpPageLeavesTheViewerEmpty) {
    FixtureBundle b;
    b.CopyAll();
    // A missing help page still opens the viewer, with empty text and no alert.
    b.Remove("help.htm");
    Start(b);
    tk::ChooseMenuItem("TickmoorHelp");
    ASSERT_NE(wHelp::IfOpen(), nullptr);
    EXPECT_EQ(wHelp::IfOpen()->HTMLViewer1->PlainText(), "");
    EXPECT_TRUE(fakes.alerts.empty());
    EXPECT_FALSE(tk::Quitting());
}

TEST_F(DamagedBundle, HelpPageThatIsAPipeShowsAsAMissingOne) {
    FixtureBundle b;
    b.CopyAll();
    b.Remove("help.htm");
    const fs::path pipe = b.Resources() / "help.htm";
    // Opening a FIFO for reading blocks until a writer opens it, which is why the rescuer thread
    // below exists.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Should the viewer block on the pipe, a writer that comes after a few
    // seconds lets it go: the test then fails instead of hanging.
    std::atomic<bool> done{false}, rescued{false};
    std::thread rescuer([&] {
        // Checks done every 10 ms for at most 500 passes, so the rescuer waits about 5 s.
        for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done) return;
        rescued = true;
        // A non-blocking open of the write end succeeds only while a reader is waiting on the
        // pipe. Opening and then closing it releases that reader with end of file.
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    Start(b);
    tk::ChooseMenuItem("TickmoorHelp");
    // done is set before the join so the rescuer leaves at its next check instead of waiting out
    // its 5 s.
    done = true;
    rescuer.join();
    // rescued can only be true if the menu choice returned because the rescuer opened the pipe.
    EXPECT_FALSE(rescued) << "opening Help blocked on the pipe";
    ASSERT_NE(wHelp::IfOpen(), nullptr);
    EXPECT_EQ(wHelp::IfOpen()->HTMLViewer1->PlainText(), "");
    EXPECT_TRUE(fakes.alerts.empty());
    EXPECT_FALSE(tk::Quitting());
}

}  // namespace
