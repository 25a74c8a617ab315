// What the program leans on in the toolkit layer's windows, timers, menus,
// waits and error report.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "platform/Application.h"
#include "platform/Wav.h"
#include "platform/Window.h"
#include "support/FakeServices.h"
#include "support/Helpers.h"

using namespace tk;
using testing_support::FakeServices;
using testing_support::WaitUntil;

namespace {

// These counters live at file scope so they outlast the window objects they count; SetUp resets
// them for each test.
int g_opens = 0;
int g_timerFires = 0;

// wPlain holds an edit field and two buttons, both marked default, with the second disabled. It
// also has a timer that the one-shot test shows firing once, about 30 ms after the window opens.
class wPlain : public WindowOf<wPlain> {
public:
    PushButton* ok = nullptr;
    PushButton* other = nullptr;
    EditField* field = nullptr;
    // Each new instance starts these counters at zero, which lets a test tell a rebuilt window
    // from the old one.
    int okPresses = 0, otherPresses = 0, timerFires = 0;
    // Set to what Instance() returns from inside Event_Open, while that same window is still being
    // built.
    wPlain* namedInOpen = nullptr;
    // onOk runs after okPresses has been incremented. It lets a test close windows, quit or throw
    // from inside a button handler.
    std::function<void()> onOk;

protected:
    void Layout() override {
        Props().title = "Plain";
        Props().width = 200;
        Props().height = 120;
    }
    void CreateControls() override {
        field = &Add<EditField>("EditField1", 10, 10, 80, 24);
        ok = &Add<PushButton>("ok", 10, 50, 80, 24);
        ok->Caption("OK");
        ok->Default(true);
        ok->Action = [this] {
            ++okPresses;
            if (onOk) onOk();
        };
        other = &Add<PushButton>("other", 100, 50, 80, 24);
        // other is a default button too, but starts disabled, so the Return test can show that
        // only an enabled default button is pressed.
        other->Default(true);
        other->Enabled(false);
        other->Action = [this] { ++otherPresses; };
        AddTimer("Timer1", 1, 30).Action = [this] {
            ++timerFires;
            ++g_timerFires;
        };
    }
    void Event_Open() override {
        ++g_opens;
        // If Instance() here returned anything other than the window under construction,
        // namedInOpen would differ from a, or g_opens would exceed 1.
        namedInOpen = &wPlain::Instance();
    }
};

// A window whose Open closes wPlain.
class wCloser : public WindowOf<wCloser> {
protected:
    void Event_Open() override {
        // wCloser closes wPlain from its own Open event, so the window that opened wCloser gets
        // closed while its handler is still running.
        if (wPlain* p = wPlain::IfOpen()) p->Close();
    }
};

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override { g_opens = 0; g_timerFires = 0; }
    FakeServices fakes;
};

TEST_F(WindowsTest, NamingBuildsOnceAndOpenSeesTheWindowBeingBuilt) {
    // A second Instance() call returns the same object without reopening it. Once the window is
    // closed, IfOpen gives null, and the next Instance() builds a new window: g_opens becomes 2
    // and okPresses is back to 0.
    wPlain& a = wPlain::Instance();
    wPlain& b = wPlain::Instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(g_opens, 1);
    EXPECT_EQ(a.namedInOpen, &a);
    EXPECT_TRUE(a.Widget()->isVisible());
    a.Close();
    EXPECT_EQ(wPlain::IfOpen(), nullptr);
    wPlain& c = wPlain::Instance();
    EXPECT_EQ(g_opens, 2);
    EXPECT_EQ(c.okPresses, 0);  // a fresh instance
}

TEST_F(WindowsTest, HandlerThatClosesItsWindowKeepsItsObjectsUntilItReturns) {
    wPlain& w = wPlain::Instance();
    bool stillValid = false;
    w.onOk = [&w, &stillValid] {
        // The window object stays alive until the handler returns. After that, Instance() builds a
        // new window, which is why g_opens reaches 2.
        w.Close();
        // Touching the closed window's controls is still safe here.
        stillValid = w.ok->Caption() == "OK" && w.IsClosed();
    };
    testing_support::Click(*w.ok);
    EXPECT_TRUE(stillValid);
    EXPECT_EQ(wPlain::IfOpen(), nullptr);
    EXPECT_NE(&wPlain::Instance(), nullptr);
    EXPECT_EQ(g_opens, 2);
}

// A window closed under a handler goes once the handler returns, and the
// waits the handler makes meanwhile still sleep between passes: the closed
// window must not turn them into a busy loop.
TEST_F(WindowsTest, AWaitWithAClosedWindowPendingStillSleeps) {
    // gone is static because a local class's destructor cannot capture variables.
    static bool gone = false;
    class wBrief : public WindowOf<wBrief> {
    public:
        ~wBrief() override { gone = true; }
    };
    gone = false;
    wPlain& w = wPlain::Instance();
    int passes = 0;
    // goneDuringWait starts out true, so the test also fails if the handler never runs.
    bool goneDuringWait = true;
    w.onOk = [&] {
        wBrief::Instance().Close();
        QElapsedTimer t;
        t.start();
        // The handler yields for 100 ms; wBrief must not be destroyed during this time, only after
        // the handler returns.
        while (t.elapsed() < 100) {
            Yield();
            ++passes;
        }
        goneDuringWait = gone;
    };
    testing_support::Click(*w.ok);
    EXPECT_FALSE(goneDuringWait);
    // A pass waits up to 4 ms: about 25 passes in 100 ms, not thousands.
    EXPECT_LT(passes, 100);
    EXPECT_TRUE(WaitUntil([] { return gone; }));
}

TEST_F(WindowsTest, OpeningAWindowWhoseOpenClosesTheCaller) {
    wPlain& w = wPlain::Instance();
    bool sawClosed = false;
    w.onOk = [&w, &sawClosed] {
        wCloser::Instance().Show();
        // wCloser's Open has already closed w, yet w's controls can still be read here.
        sawClosed = w.IsClosed() && w.ok->Enabled();
    };
    testing_support::Click(*w.ok);
    EXPECT_TRUE(sawClosed);
    EXPECT_EQ(wPlain::IfOpen(), nullptr);
    EXPECT_NE(wCloser::IfOpen(), nullptr);
    testing_support::Pump();
}

TEST_F(WindowsTest, OneShotTimerFiresOnceAfterItsPeriod) {
    // The clock starts before the window is built, so the measured time includes the whole period;
    // the bound of 25 ms leaves room for timer coarseness below the 30 ms period. Pump(100)
    // afterwards shows that the timer does not fire a second time.
    QElapsedTimer clock;
    clock.start();
    wPlain& w = wPlain::Instance();
    ASSERT_TRUE(WaitUntil([&] { return w.timerFires > 0; }));
    EXPECT_GE(clock.elapsed(), 25);
    testing_support::Pump(100);
    EXPECT_EQ(w.timerFires, 1);
}

TEST_F(WindowsTest, TimerNeverFiresAfterItsWindowClosed) {
    // The instance counter cannot be read once the window is gone after Close, so the global
    // counter shows that the timer stayed silent.
    g_timerFires = 0;
    wPlain::Instance().Close();
    testing_support::Pump(100);
    EXPECT_EQ(g_timerFires, 0);
    EXPECT_EQ(wPlain::IfOpen(), nullptr);
}

TEST_F(WindowsTest, ReturnPressesTheEnabledDefaultButtonOnly) {
    wPlain& w = wPlain::Instance();
    w.field->SetFocus();
    // Return with focus in the edit field still presses OK. Once OK is disabled, Enter presses the
    // other, now enabled, default button; with neither enabled, nothing is pressed.
    testing_support::Key(w, Qt::Key_Return);
    EXPECT_EQ(w.okPresses, 1);
    EXPECT_EQ(w.otherPresses, 0);
    w.ok->Enabled(false);
    w.other->Enabled(true);
    testing_support::Key(w, Qt::Key_Enter);
    EXPECT_EQ(w.okPresses, 1);
    EXPECT_EQ(w.otherPresses, 1);
    w.other->Enabled(false);
    testing_support::Key(w, Qt::Key_Return);  // nothing enabled: nothing pressed
    EXPECT_EQ(w.okPresses + w.otherPresses, 2);
}

TEST_F(WindowsTest, YieldLetsAPendingTimerAndAQueuedClickRun) {
    wPlain& w = wPlain::Instance();
    // The click is queued, so it runs only when Yield processes events. The loop below is capped
    // at 2 s in case it never does.
    QMetaObject::invokeMethod(w.ok->Widget(), "click", Qt::QueuedConnection);
    QElapsedTimer t;
    t.start();
    while ((w.timerFires == 0 || w.okPresses == 0) && t.elapsed() < 2000) Yield();
    EXPECT_EQ(w.timerFires, 1);
    EXPECT_EQ(w.okPresses, 1);
}

TEST_F(WindowsTest, WindowWithoutCloseBoxIgnoresTheWindowManager) {
    class wNoClose : public WindowOf<wNoClose> {
    protected:
        void Layout() override { Props().closeButton = false; }
    };
    wNoClose& w = wNoClose::Instance();
    // With closeButton false the window stays open; wPlain keeps the default setting, so the same
    // request closes it.
    w.Widget()->close();  // what the window manager's close request does
    EXPECT_FALSE(w.IsClosed());
    wPlain& p = wPlain::Instance();
    p.Widget()->close();
    EXPECT_TRUE(p.IsClosed());
}

// ---- menus ------------------------------------------------------------------

struct MenuApp : Application {
    // appHandled counts runs of the application-level handlers. Setting enableAbout makes the
    // application's enabling pass turn About on.
    int appHandled = 0;
    bool enableAbout = false;
    void Event_EnableMenuItems() override {
        if (enableAbout) Find("About")->Enabled = true;
    }
    MenuItem* Find(const String& n) { return MenuBar()->Find(n); }
};

class wMenuUser : public WindowOf<wMenuUser> {
public:
    int handled = 0;
    bool enableEnd = true;

protected:
    void AddMenuHandlers() override {
        AddMenuHandler("End", [this] {
            ++handled;
            return false;
        });
        AddMenuHandler("Help", [this] {
            ++handled;
            return false;
        });
    }
    void Event_EnableMenuItems() override {
        // The enabling pass enables End only while enableEnd is set. Because each pass recomputes
        // the state, clearing the flag disables End again at the next pass.
        if (enableEnd) CurrentApplication()->MenuBar()->Find("End")->Enabled = true;
    }
};

class MenusTest : public ::testing::Test {
protected:
    // Builds a File menu holding End and About, which have AutoEnable off, and Help, which has it
    // on. The application gets handlers for Help and About and is registered as the current one;
    // TearDown unregisters it so later tests see no application.
    void SetUp() override {
        auto file = std::make_unique<MenuItem>();
        file->Name = "File";
        file->AutoEnable = false;
        for (auto [name, autoEnable] : {std::pair{"End", false}, {"Help", true}, {"About", false}}) {
            auto item = std::make_unique<MenuItem>();
            item->Name = name;
            item->AutoEnable = autoEnable;
            file->Append(std::move(item));
        }
        bar.Append(std::move(file));
        app.SetMenuBar(&bar);
        app.AddMenuHandler("Help", [this] {
            ++app.appHandled;
            return false;
        });
        app.AddMenuHandler("About", [this] {
            ++app.appHandled;
            return false;
        });
        RegisterApplication(&app);
    }
    void TearDown() override { RegisterApplication(nullptr); }
    FakeServices fakes;
    MenuBar bar;
    MenuApp app;
};

TEST_F(MenusTest, AutoEnableFalseItemsStayDisabledUnlessAHandlerEnablesThem) {
    RunEnablingPass();
    EXPECT_FALSE(app.Find("End")->Enabled);
    EXPECT_FALSE(app.Find("About")->Enabled);
    EXPECT_TRUE(app.Find("Help")->Enabled);
    EXPECT_TRUE(app.Find("File")->Enabled);  // the menu itself stays available
    // Choosing the disabled About item runs nothing. Once enableAbout is set, ChooseMenuItem alone
    // runs the handler, so choosing runs the enabling pass first.
    ChooseMenuItem("About");
    EXPECT_EQ(app.appHandled, 0);

    app.enableAbout = true;
    ChooseMenuItem("About");
    EXPECT_EQ(app.appHandled, 1);

    wMenuUser& w = wMenuUser::Instance();
    RunEnablingPass();
    EXPECT_TRUE(app.Find("End")->Enabled);
    w.enableEnd = false;
    RunEnablingPass();
    EXPECT_FALSE(app.Find("End")->Enabled);
}

TEST_F(MenusTest, FrontWindowsHandlerWinsOverTheApplications) {
    // The front window's handler takes Help ahead of the application's. Once the window is closed,
    // Help goes back to the application, so appHandled becomes 2.
    ChooseMenuItem("Help");
    EXPECT_EQ(app.appHandled, 1);
    wMenuUser& w = wMenuUser::Instance();
    ChooseMenuItem("Help");
    EXPECT_EQ(w.handled, 1);
    EXPECT_EQ(app.appHandled, 1);
    w.Close();
    ChooseMenuItem("Help");
    EXPECT_EQ(app.appHandled, 2);
}

TEST_F(MenusTest, ShortcutRunsTheEnablingPassThenTheItem) {
    app.Find("Help")->KeyboardShortcut = "Cmd+H";
    wMenuUser& w = wMenuUser::Instance();
    // The item's shortcut is written as "Cmd+H", but Ctrl+H triggers it here. Help has AutoEnable
    // on, so the enabling pass leaves it enabled, and the front window's handler runs.
    QTest::keyClick(w.Widget(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(w.handled, 1);
}

// ---- sounds, errors, quitting --------------------------------------------------

TEST(SoundTest, IsPlayingEndsAfterTheSoundsLengthWithoutAnAudioDevice) {
    FakeServices fakes;  // no output at all
    WavData wav;
    wav.channels = 1;
    wav.sampleRate = 8000;
    wav.bitsPerSample = 16;
    wav.blockAlign = 2;
    wav.byteRate = 16000;
    // 1600 frames of 2 bytes make 3200 bytes; at 16000 bytes per second that is 0.2 s. The check
    // of at least 195 ms leaves a few milliseconds of slack.
    wav.samples.assign(1600 * 2, 0);  // 0.2 s
    Sound s = Sound::FromWav(std::move(wav));
    EXPECT_FALSE(s.IsPlaying());
    QElapsedTimer t;
    t.start();
    s.Play();
    EXPECT_TRUE(s.IsPlaying());
    while (s.IsPlaying() && t.elapsed() < 5000) Yield();
    EXPECT_GE(t.elapsed(), 195);
    EXPECT_LT(t.elapsed(), 2000);
    // Even with no audio device, the fake service still records the play.
    ASSERT_EQ(fakes.played.size(), 1u);
    Sound nil;
    nil.Play();  // a missing sound does nothing
    EXPECT_FALSE(nil.IsPlaying());
}

TEST_F(WindowsTest, AnErrorThatEscapesAHandlerIsReportedAndEndsTheProgram) {
    wPlain& w = wPlain::Instance();
    w.onOk = [] { throw NilObjectException("Picture"); };
    // The escaped exception produces one alert naming its type, a quit with a nonzero status and
    // no window left open, unlike the status 0 of an orderly end.
    testing_support::Click(*w.ok);
    ASSERT_EQ(fakes.alerts.size(), 1u);
    EXPECT_NE(fakes.alerts[0].find("NilObjectException"), std::string::npos);
    EXPECT_TRUE(Quitting());
    EXPECT_NE(ExitStatus(), 0);
    EXPECT_EQ(wPlain::IfOpen(), nullptr);
}

TEST_F(WindowsTest, QuitClosesEveryWindowOnceAndUnwindsWaits) {
    int closes = 0;
    class wCounting : public WindowOf<wCounting> {
    public:
        // closes is set right after Instance(), before anything can close the window.
        int* closes = nullptr;

    protected:
        void Event_Close() override {
            ++*closes;
            Quit();  // a second request while quitting does nothing more
        }
    };
    wCounting& c = wCounting::Instance();
    c.closes = &closes;
    wPlain& w = wPlain::Instance();
    bool after = false;
    w.onOk = [&] {
        Quit();
        Yield();  // a wait that would go on after quitting
        after = true;
    };
    // Quit from the handler means the Yield never returns into it, so after stays false.
    // wCounting's own Quit call while closing adds nothing, so it is closed exactly once. While
    // quitting, Instance() throws instead of opening a window.
    testing_support::Click(*w.ok);
    EXPECT_FALSE(after);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(Quitting());
    EXPECT_EQ(ExitStatus(), 0);
    EXPECT_TRUE(Window::OpenWindows().empty());
    EXPECT_ANY_THROW(wPlain::Instance());  // nothing new opens while quitting
}

}  // namespace
