// A real audio server for the tests and benchmarks that meet one: a private
// PulseAudio daemon, or a private PipeWire with its PulseAudio service and
// WirePlumber to link streams, either with a null sink (44100 Hz mono) whose
// monitor can be recorded, so what the program sent to the device can be read
// back. Everything it runs lives in a private folder under /tmp: a user's
// own sound server is never touched.
//
// PulseAudio is preferred where both are installed;
// TICKMOOR_TEST_AUDIO_SERVER=pipewire (or =pulseaudio) picks one.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

inline constexpr int kDeviceRate = 44100;

// The private PipeWire's processing cycle, in samples, fixed: a graph that
// follows the recorder's 10 ms skips cycles on a machine that does not
// schedule the server in time (a virtual machine). 46 ms is long enough for
// such a machine and still takes the 80 ms click in two cycles.
inline constexpr int kPipeWireQuantum = 2048;

// Cycles the server itself recorded that it missed: what played through them
// may have a hole, or have been heard late. Or a client's stream that ran dry
// (the client gave too little, too late): a hole of the client's own.
struct ServerDrop {
    bool streamRanDry = false;
    // When, as the server logged it; and until when its record stays silent
    // on more of the same (PipeWire logs an unfinished graph at most once in
    // two seconds), which is `when` for a record that holds back nothing.
    std::chrono::steady_clock::time_point when, until;
    std::string line;  // the server's own words
};

// The server lives as long as the object; its folder is removed after it.
// Its processes die with the thread that started them (or restarted them):
// use it from the main thread.
class AudioServer {
public:
    AudioServer();
    ~AudioServer();
    AudioServer(const AudioServer&) = delete;
    AudioServer& operator=(const AudioServer&) = delete;

    bool Ok() const { return error_.empty(); }
    // Why the server is not there, with the end of its log.
    const std::string& Error() const { return error_; }
    // "pulseaudio" or "pipewire"; empty when neither is installed.
    std::string Name() const;
    // For PULSE_SERVER or --server.
    std::string Server() const { return "unix:" + dir_ + "/native"; }
    // The null sink's monitor source.
    std::string Monitor() const { return "tickmoor_null.monitor"; }
    // parec's option for the latency a recorder of the monitor asks for: as
    // short as PulseAudio allows; on PipeWire, exactly one cycle of its graph.
    std::string RecorderLatency() const;
    // PipeWire's cycle from now on, in samples (0: kPipeWireQuantum again),
    // for recorders started after it. False, with Error(), if the server
    // did not take it; nothing to do on PulseAudio, whose null sink keeps
    // no cycle.
    bool SetCycle(int samples);
    // PipeWire's cycle as set; 0 on PulseAudio.
    int Cycle() const { return kind_ == Kind::kPipeWire ? cycle_ : 0; }
    // Points this process's audio clients at the server. Call it before the
    // program first looks for an audio device.
    void UseInThisProcess() const;
    // The environment for an audio client run as a child (parec, pactl):
    // the server, and a home in the private folder for what they write.
    std::vector<std::string> ClientEnvironment() const;

    // As a hung server: every process of it stopped (SIGSTOP), then going
    // on (SIGCONT).
    void Stall();
    void Resume();
    // As a machine that does not schedule the server in time: the process
    // that serves PulseAudio's protocol stopped (SIGSTOP) until Resume. On
    // PipeWire that is the PulseAudio service only, and the graph runs on
    // without it.
    void StallPulseService();
    // As a crash: every process of it killed (SIGKILL) and reaped.
    void Kill();
    // After Kill: the server again, on the same socket, with its null sink.
    // False, with Error(), if it does not come up.
    bool Restart();

    // The cycles the server recorded that it missed, logged from `since` on:
    // PipeWire's nodes woken too late for a cycle ("client missed N
    // wakeups"), and cycles that began before the last one had finished
    // ("graph not finished"); and the streams it told that they ran dry
    // ("UNDERFLOW"). PulseAudio's null sink renders on from where
    // it stood when its timer comes late, so it drops nothing and records
    // nothing: always empty. Also empty when the server's log gives no
    // times this process can read (a format not known here).
    std::vector<ServerDrop> DropsSince(std::chrono::steady_clock::time_point since);

private:
    enum class Kind { kNone, kPulseAudio, kPipeWire };

    bool Start();
    bool StartPulseAudio();
    bool StartPipeWire();
    bool WritePipeWireConfig();
    // Starts a process of the server with its stderr appended to log; false,
    // with error_, if it cannot be started.
    bool Launch(const std::vector<std::string>& args, const std::string& log, const std::string& debug = "2");
    // Waits for a socket of the server to answer; false, with error_ and the
    // log's end, if the process dies or time runs out.
    bool WaitForSocket(const std::string& socket, int pid, const std::string& program, const std::string& log);
    // Waits until a recording of the monitor gets samples: the session
    // manager is up and links streams to the sink.
    bool WaitUntilRecordable();
    void Signal(int sig) const;
    // debug: what PIPEWIRE_DEBUG asks of the process.
    std::vector<std::string> ServerEnvironment(const std::string& debug = "2") const;
    // Takes in what the logs gained since the last read.
    void ReadLogs();
    // Which clock the server stamps its log with, read off its last line.
    void FindLogClock();

    Kind kind_ = Kind::kNone;
    std::string dir_;
    std::vector<int> pids_;
    int pulseService_ = -1;  // the pid that serves PulseAudio's protocol
    int logClock_ = -1;      // a clockid_t; -1 when not known
    int cycle_ = kPipeWireQuantum;
    // Per log: how far it has been read, and a line not yet ended there.
    struct LogRead {
        std::string name;
        long long offset = 0;
        std::string partial;
    };
    std::vector<LogRead> logs_{{"/pipewire.log", 0, ""}, {"/pipewire-pulse.log", 0, ""}};
    std::vector<ServerDrop> drops_;
    std::string error_;
};

// A server that this process's audio clients use from now on; nothing, and
// the reason on stderr, when it cannot start. For programs that run with a
// device of their own (the benchmarks).
std::unique_ptr<AudioServer> UsePrivateAudioServer();

// The server of this test process, started on first use and used by its
// audio clients from then on: the program's audio client keeps the server
// it first found for the run, so every suite of a process shares one. A
// test that kills it restarts it (on the same socket); each test finds it
// answering.
AudioServer& ProcessAudioServer();

}  // namespace testing_support
