// Drawing cost of the editor as a user meets it: the built bundle loaded through the host
// code, its editor open in a real window (on a virtual display when there is none), and the
// host playing 48 kHz stereo in 512-sample blocks at real-time pace on an audio thread. After
// a settle period the process's CPU time (user + system, every thread) over 10 s of wall time
// is printed as a percentage of one core, with where it went: the message thread, the audio
// thread and each other thread by name. Every case runs in a process of its own with a fresh
// instance and home folder. Last, the time of one full repaint of the editor painted into an
// image, at scale 1 and 2.
//
//   zephTesk_editorbench                   every case, then the table
//   zephTesk_editorbench --case <name>     only the cases named (repeatable)
//   zephTesk_editorbench --run <name>      one case in this very process, for a profiler
//   --seconds <s>                          measured wall time of each case (default 10)

#include "HostBundle.h"
#include "TestHome.h"

#include "Processor/PluginProcessor.h"
#include "Processor/ZephConstants.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>
#include <dirent.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace juce
{
    // The Linux message loop's own dispatcher, for the messages left after the loop ended.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // Noise bursts keep the meters moving. Silence comes after two seconds of bursts and
    // six of silence: the level history needs 200 frames (3.3 s) to scroll the last burst
    // out, and at the default meter speed and zoom a bar falls from 0 dB past the bottom of
    // its track in about 1.5 s.
    constexpr double burstSettleSeconds = 3.0;
    constexpr double silenceLeadSeconds = 2.0;
    constexpr double silenceSettleSeconds = silenceLeadSeconds + 6.0;

    enum class Signal { silence, bursts };

    struct WindowCase
    {
        const char* name;
        const char* what;
        Signal signal;
        float height;          // the editor height; the scale is height / 446
        bool graphShown;
        bool lookAhead;
        bool editorOpen;
    };

    const WindowCase windowCases[] = {
        { "silence",              "silence, scale 1, graph shown",          Signal::silence, 446.0f, true,  false, true },
        { "bursts",               "noise bursts, scale 1, graph shown",     Signal::bursts,  446.0f, true,  false, true },
        { "silence-scale2",       "silence, scale 2, graph shown",          Signal::silence, 892.0f, true,  false, true },
        { "bursts-scale2",        "noise bursts, scale 2, graph shown",     Signal::bursts,  892.0f, true,  false, true },
        { "silence-graph-hidden", "silence, scale 1, graph hidden",         Signal::silence, 446.0f, false, false, true },
        { "bursts-graph-hidden",  "noise bursts, scale 1, graph hidden",    Signal::bursts,  446.0f, false, false, true },
        { "bursts-lookahead",     "noise bursts, scale 1, look-ahead on",   Signal::bursts,  446.0f, true,  true,  true },
        { "bursts-no-editor",     "noise bursts, editor never opened",      Signal::bursts,  446.0f, true,  false, false },
        { "silence-no-editor",    "silence, editor never opened",           Signal::silence, 446.0f, true,  false, false },
    };

    struct RepaintCase
    {
        const char* name;
        float height;
    };

    const RepaintCase repaintCases[] = { { "repaint-scale1", 446.0f }, { "repaint-scale2", 892.0f } };

    constexpr int repaintsTimed = 25;

    //==========================================================================
    double seconds (const timeval& t) { return (double) t.tv_sec + 1.0e-6 * (double) t.tv_usec; }

    double processCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return seconds (usage.ru_utime) + seconds (usage.ru_stime);
    }

    double threadCpuSeconds (pthread_t thread)
    {
        clockid_t clock;
        timespec t {};
        if (pthread_getcpuclockid (thread, &clock) != 0 || clock_gettime (clock, &t) != 0)
            return 0.0;
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    // CPU time of every thread of this process by thread id, with its name; a thread that
    // ended meanwhile is missing.
    struct ThreadTimes
    {
        struct Thread
        {
            std::string name;
            double seconds;
        };

        std::map<pid_t, Thread> threads;
    };

    ThreadTimes threadTimes()
    {
        ThreadTimes times;
        auto* dir = opendir ("/proc/self/task");
        if (dir == nullptr)
            return times;

        while (auto* entry = readdir (dir))
        {
            const auto tid = (pid_t) std::atoi (entry->d_name);
            if (tid <= 0)
                continue;

            // The kernel's per-thread CPU clock of a thread id (CPUCLOCK_PERTHREAD | CPUCLOCK_SCHED).
            const auto clock = (clockid_t) ((~(unsigned) tid << 3) | 6u);
            timespec t {};
            if (clock_gettime (clock, &t) != 0)
                continue;

            std::string name;
            std::getline (std::ifstream ("/proc/self/task/" + std::string (entry->d_name) + "/comm"), name);
            times.threads[tid] = { name, (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec };
        }

        closedir (dir);
        return times;
    }

    double wallSeconds()
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // One second of the bursts program: half a second of white noise peaking near 0 dBFS,
    // well above the default threshold, then half a second of digital silence; different
    // noise on each channel.
    juce::AudioBuffer<float> burstsProgram (int channels)
    {
        const int length = (int) sampleRate;
        juce::AudioBuffer<float> buffer (channels, length);
        buffer.clear();
        std::mt19937 random (11);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < length / 2; ++i)
                buffer.setSample (ch, i, noise (random));

        return buffer;
    }

    // Copies the next block of a looped program into `block`; returns the position after it.
    int playLooped (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& program, int position)
    {
        const int length = program.getNumSamples();

        for (int done = 0; done < block.getNumSamples();)
        {
            const int n = juce::jmin (block.getNumSamples() - done, length - position);
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                block.copyFrom (ch, done, program, ch % program.getNumChannels(), position, n);
            done += n;
            position = (position + n) % length;
        }

        return position;
    }

    //==========================================================================
    // The host's audio thread: one block every 512 / 48000 s, each at its own deadline. The
    // bursts loop plays for `burstBlocks` blocks (all of them when negative), silence after.
    class AudioThread
    {
    public:
        AudioThread (juce::AudioProcessor& p, long burstBlocksToPlay)
            : plugin (p),
              program (burstsProgram (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()))),
              block (program.getNumChannels(), blockSize),
              burstBlocks (burstBlocksToPlay)
        {
        }

        ~AudioThread() { stop(); }

        void start() { thread = std::thread ([this] { id.store ((pid_t) syscall (SYS_gettid)); run(); }); }

        void stop()
        {
            running.store (false);
            if (thread.joinable())
                thread.join();
        }

        double cpuSeconds() { return thread.joinable() ? threadCpuSeconds (thread.native_handle()) : 0.0; }

        pid_t threadId() const { return id.load(); }

    private:
        void run()
        {
            const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (blockSize / sampleRate));
            auto deadline = std::chrono::steady_clock::now();
            int position = 0;

            for (long b = 0; running.load(); ++b)
            {
                deadline += period;
                std::this_thread::sleep_until (deadline);

                if (burstBlocks < 0 || b < burstBlocks)
                    position = playLooped (block, program, position);
                else
                    block.clear();

                plugin.processBlock (block, midi);
            }
        }

        juce::AudioProcessor& plugin;
        const juce::AudioBuffer<float> program;
        juce::AudioBuffer<float> block;
        juce::MidiBuffer midi;
        const long burstBlocks;
        std::atomic<bool> running { true };
        std::atomic<pid_t> id { 0 };
        std::thread thread;
    };

    void pumpMessages()
    {
        for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    // Without one, Xlib's default handler ends the program at the first harmless error of a
    // window on a bare virtual display.
    int ignoreXError (Display*, XErrorEvent*) { return 0; }

    // The width the editor opens at for a height, as its layout computes it.
    int expectedWidth (float height, bool graphShown)
    {
        return (int) ((graphShown ? 946.0f : 636.0f) * (height * 0.0022421526f));
    }

    //==========================================================================
    // One window case; prints "@result name process% audio% wall-seconds width height", then
    // "@thread name share% label" for the message thread, each other thread's name (threads of
    // one name added up) and "other" for threads that ended meanwhile; the audio thread is
    // already in the result.
    int measureWindowCase (const WindowCase& c, double measuredSeconds)
    {
        auto plugin = HostBundle::load (sampleRate, blockSize);
        if (plugin == nullptr)
        {
            std::fprintf (stderr, "cannot load %s\n", ZEPH_BUNDLE_PATH);
            return 1;
        }

        // The editor settings a project keeps after the window was resized or the graph
        // hidden, and the look-ahead switch, restored as a host restores a project.
        const bool edited = HostBundle::editState (*plugin, [&c] (juce::XmlElement& xml)
        {
            xml.setAttribute (GUI_SETTING_FOR_INSTANCE_ID, 1);
            xml.setAttribute (PLUGIN_HEIGHT_ID, (double) c.height);
            xml.setAttribute (SHOW_GRAPH_ID, c.graphShown ? 1 : 0);
            xml.setAttribute (LAHEAD_BUTTON_ID, c.lookAhead ? 1 : 0);
        });

        if (! edited)
        {
            std::fprintf (stderr, "%s: the plug-in's state could not be set\n", c.name);
            return 1;
        }

        plugin->prepareToPlay (sampleRate, blockSize);

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::unique_ptr<HostBundle::Window> window;
        int width = 0, height = 0;

        if (c.editorOpen)
        {
            editor.reset (plugin->createEditorIfNeeded());
            if (editor == nullptr)
            {
                std::fprintf (stderr, "%s: no editor\n", c.name);
                return 1;
            }

            window = std::make_unique<HostBundle::Window> (*editor);
            width = editor->getWidth();
            height = editor->getHeight();

            if (std::abs (width - expectedWidth (c.height, c.graphShown)) > 1 || height != (int) c.height)
            {
                std::fprintf (stderr, "%s: the editor opened at %d x %d instead of %d x %d\n", c.name, width, height,
                              expectedWidth (c.height, c.graphShown), (int) c.height);
                return 1;
            }
        }

        const auto silence = c.signal == Signal::silence;
        AudioThread audio (*plugin, silence ? std::lround (silenceLeadSeconds * sampleRate / blockSize) : -1L);

        struct Sample
        {
            double process, audio, wall;
            ThreadTimes threads;
        };

        Sample first {}, last {};
        auto sample = [&audio]
        {
            return Sample { processCpuSeconds(), audio.cpuSeconds(), wallSeconds(), threadTimes() };
        };

        // The framework's message loop runs the windows and the display refresh; timers on it
        // take the two samples and end it.
        const auto settleMs = (int) (1000.0 * (silence ? silenceSettleSeconds : burstSettleSeconds));
        const auto measuredMs = (int) (1000.0 * measuredSeconds);
        juce::Timer::callAfterDelay (settleMs, [&]
        {
            first = sample();
            juce::Timer::callAfterDelay (measuredMs, [&]
            {
                last = sample();
                juce::MessageManager::getInstance()->stopDispatchLoop();
            });
        });

        audio.start();
        juce::MessageManager::getInstance()->runDispatchLoop();
        audio.stop();

        // The host learns the latency from the plug-in's restart request, on its message loop.
        const auto latency = plugin->getLatencySamples();

        if (editor != nullptr)
        {
            window.reset();
            plugin->editorBeingDeleted (editor.get());
            editor.reset();
        }

        pumpMessages();
        plugin->releaseResources();
        plugin.reset();
        pumpMessages();

        if (c.lookAhead != (latency > 0))
        {
            std::fprintf (stderr, "%s: the host sees a latency of %d samples\n", c.name, latency);
            return 1;
        }

        const auto wall = last.wall - first.wall;
        std::printf ("@result %s %.3f %.3f %.3f %d %d\n", c.name, 100.0 * (last.process - first.process) / wall,
                     100.0 * (last.audio - first.audio) / wall, wall, width, height);

        std::map<std::string, double> shares;
        double accounted = last.audio - first.audio;
        const auto messageThread = (pid_t) getpid();

        for (const auto& [tid, thread] : last.threads.threads)
        {
            if (tid == audio.threadId())
                continue;

            const auto before = first.threads.threads.find (tid);
            const auto spent = thread.seconds - (before != first.threads.threads.end() ? before->second.seconds : 0.0);
            shares[tid == messageThread ? std::string ("message thread") : thread.name] += spent;
            accounted += spent;
        }

        shares["other"] = juce::jmax (0.0, (last.process - first.process) - accounted);

        for (const auto& [name, spent] : shares)
            std::printf ("@thread %s %.3f %s\n", c.name, 100.0 * spent / wall, name.c_str());

        return 0;
    }

    //==========================================================================
    // One full repaint of the plug-in's own editor painted into an image, in this process:
    // the first (the looks render their cached images) and then the median of several, after
    // a second of bursts on screen has put levels into the meters, the level history and the
    // peak labels. Prints "@repaint name first-ms median-ms fastest-ms width height".
    int measureRepaint (const RepaintCase& c)
    {
        ZephTeskAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        auto state = processor.apvts.state;
        state.setProperty (GUI_SETTING_FOR_INSTANCE_ID, true, nullptr);
        state.setProperty (PLUGIN_HEIGHT_ID, (double) c.height, nullptr);
        state.setProperty (SHOW_GRAPH_ID, true, nullptr);

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        if (editor == nullptr || editor->getHeight() != (int) c.height)
        {
            std::fprintf (stderr, "%s: the editor did not open at height %d\n", c.name, (int) c.height);
            return 1;
        }

        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        auto paintOnce = [&]
        {
            juce::Graphics g (image);
            const auto start = wallSeconds();
            editor->paintEntireComponent (g, true);
            return 1000.0 * (wallSeconds() - start);
        };

        const auto firstMs = paintOnce();

        {
            HostBundle::Window window (*editor);
            const auto program = burstsProgram (2);
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            int position = 0;

            for (int b = 0; b < (int) (sampleRate / blockSize); ++b)
            {
                position = playLooped (block, program, position);
                processor.processBlock (block, midi);
                pumpMessages();
                juce::Thread::sleep ((int) (1000.0 * blockSize / sampleRate));
            }
        }

        std::vector<double> times;
        for (int i = 0; i < repaintsTimed; ++i)
            times.push_back (paintOnce());

        std::sort (times.begin(), times.end());
        std::printf ("@repaint %s %.3f %.3f %.3f %d %d\n", c.name, firstMs, times[times.size() / 2], times.front(),
                     editor->getWidth(), editor->getHeight());

        processor.editorBeingDeleted (editor.get());
        editor.reset();
        pumpMessages();
        return 0;
    }

    // The display refresh rate as the framework sees it; it drives the display-refresh
    // callbacks (100 Hz when the display reports none).
    void printDisplayRate()
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        const auto hz = display != nullptr ? display->verticalFrequencyHz : std::optional<double>();
        std::printf ("@display %.1f\n", hz.value_or (0.0));
    }

    int runOne (const std::string& name, double measuredSeconds)
    {
        ZephTest::isolateHome();
        XSetErrorHandler (ignoreXError);
        int result = 2;
        {
            juce::ScopedJuceInitialiser_GUI juceInit;

            for (const auto& c : windowCases)
                if (name == c.name)
                {
                    printDisplayRate();
                    result = measureWindowCase (c, measuredSeconds);
                }

            for (const auto& c : repaintCases)
                if (name == c.name)
                    result = measureRepaint (c);
        }
        ZephTest::removeHome();

        if (result == 2)
            std::fprintf (stderr, "no case named %s\n", name.c_str());
        return result;
    }

    //==========================================================================
    struct Results
    {
        struct Window
        {
            double process, audio, wall;
            int width, height;
            std::vector<std::pair<std::string, double>> threads;
        };

        struct Repaint
        {
            double first, median, fastest;
            int width, height;
        };

        std::map<std::string, Window> windows;
        std::map<std::string, Repaint> repaints;
        double displayHz = -1.0;
    };

    // Runs one case in a child process and keeps what it reports; its other output passes
    // through.
    bool runChild (const std::string& self, const std::string& name, double measuredSeconds, Results& results)
    {
        const auto command = "'" + self + "' --run " + name + " --seconds " + std::to_string (measuredSeconds);
        auto* pipe = popen (command.c_str(), "r");
        if (pipe == nullptr)
            return false;

        char line[1024];
        bool reported = false;
        while (std::fgets (line, sizeof (line), pipe) != nullptr)
        {
            char caseName[128] = {};
            Results::Window w {};
            Results::Repaint r {};
            double hz = 0.0;
            double share = 0.0;
            int labelStart = 0;

            if (std::sscanf (line, "@thread %127s %lf %n", caseName, &share, &labelStart) == 2 && labelStart > 0)
            {
                std::string label (line + labelStart);
                while (! label.empty() && (label.back() == '\n' || label.back() == ' '))
                    label.pop_back();
                results.windows[caseName].threads.emplace_back (label, share);
            }
            else if (std::sscanf (line, "@result %127s %lf %lf %lf %d %d", caseName, &w.process, &w.audio, &w.wall, &w.width, &w.height) == 6)
            {
                w.threads = std::move (results.windows[caseName].threads);
                results.windows[caseName] = w;
                reported = true;
            }
            else if (std::sscanf (line, "@repaint %127s %lf %lf %lf %d %d", caseName, &r.first, &r.median, &r.fastest, &r.width, &r.height) == 6)
            {
                results.repaints[caseName] = r;
                reported = true;
            }
            else if (std::sscanf (line, "@display %lf", &hz) == 1)
            {
                results.displayHz = hz;
            }
            else
            {
                std::fputs (line, stdout);
            }
        }

        return pclose (pipe) == 0 && reported;
    }

    void printResults (const Results& results, double measuredSeconds)
    {
        std::printf ("\nEditor drawing cost: one process a case, the host playing 48 kHz stereo in %d-sample blocks at\n"
                     "real-time pace; process CPU time (user + system, all threads) over %.0f s of wall time after the\n"
                     "settle period, in %% of one core.",
                     blockSize, measuredSeconds);
        if (results.displayHz > 0.0)
            std::printf (" Display refresh as the framework sees it: %.0f Hz.\n", results.displayHz);
        else if (results.displayHz == 0.0)
            std::printf (" The display reports no refresh rate; the framework refreshes at 100 Hz.\n");
        else
            std::printf ("\n");

        auto line = [] (const std::string& name, const std::string& what, const std::string& size, double a, double b)
        {
            std::printf ("%-22s %-40s %12s %10.2f %10.2f\n", name.c_str(), what.c_str(), size.c_str(), a, b);
        };
        auto sizeText = [] (int w, int h) { return std::to_string (w) + " x " + std::to_string (h); };

        std::printf ("\n%-22s %-40s %12s %10s %10s\n", "case", "", "window", "process %", "audio %");
        for (const auto& c : windowCases)
            if (const auto w = results.windows.find (c.name); w != results.windows.end())
                line (c.name, c.what, c.editorOpen ? sizeText (w->second.width, w->second.height) : "-", w->second.process, w->second.audio);

        // Where the rest of each case's time went, threads of one name added up.
        std::printf ("\n%-22s %s\n", "case", "other threads, % of one core");
        for (const auto& c : windowCases)
            if (const auto w = results.windows.find (c.name); w != results.windows.end())
            {
                std::string parts;
                for (const auto& [name, share] : w->second.threads)
                    parts += (parts.empty() ? "" : ", ") + name + " " + juce::String (share, 2).toStdString();
                std::printf ("%-22s %s\n", c.name, parts.c_str());
            }

        if (! results.repaints.empty())
            std::printf ("\n%-22s %-40s %12s %10s %10s\n", "full repaint (ms)", "", "size", "median", "first");
        for (const auto& c : repaintCases)
            if (const auto r = results.repaints.find (c.name); r != results.repaints.end())
                line (c.name, "into an image: " + std::to_string (repaintsTimed) + " times, fastest " + juce::String (r->second.fastest, 2).toStdString(),
                      sizeText (r->second.width, r->second.height), r->second.median, r->second.first);

        auto process = [&results] (const char* name)
        {
            const auto found = results.windows.find (name);
            return found != results.windows.end() ? found->second.process : -1.0;
        };

        auto goal = [headed = false] (const char* what, double limit, double value) mutable
        {
            if (value < 0.0)
                return;
            if (! std::exchange (headed, true))
                std::printf ("\n%-62s %10s %10s\n", "goal", "at most", "measured");
            std::printf ("%-62s %10.2f %10.2f\n", what, limit, value);
        };

        // What the open editor adds to the same case without it: the part it can remove.
        auto editorShare = [&] (const char* name, const char* without)
        {
            const auto with = process (name), floor = process (without);
            if (with >= 0.0 && floor >= 0.0)
                std::printf ("%-62s %10s %10.2f\n", (std::string ("  of which the editor's (") + name + " - " + without + ")").c_str(), "", with - floor);
        };

        goal ("noise bursts, scale 1, graph shown (% of one core)", 2.0, process ("bursts"));
        editorShare ("bursts", "bursts-no-editor");
        goal ("silence after the meters have fallen (% of one core)", 0.5, process ("silence"));
        editorShare ("silence", "silence-no-editor");
        if (process ("bursts") > 0.0 && process ("bursts-scale2") >= 0.0)
            goal ("noise bursts, scale 2 / scale 1", 2.0, process ("bursts-scale2") / process ("bursts"));
        if (process ("silence") > 0.0 && process ("silence-scale2") >= 0.0)
            goal ("silence, scale 2 / scale 1", 2.0, process ("silence-scale2") / process ("silence"));
    }

    // Without a display, the whole program runs again on a virtual one.
    int rerunUnderVirtualDisplay (const std::string& self, int argc, char** argv)
    {
        std::vector<char*> args { const_cast<char*> ("xvfb-run"), const_cast<char*> ("-a"), const_cast<char*> ("-s"),
                                  const_cast<char*> ("-screen 0 1920x1080x24"), const_cast<char*> (self.c_str()) };
        for (int i = 1; i < argc; ++i)
            args.push_back (argv[i]);
        args.push_back (nullptr);

        execvp ("xvfb-run", args.data());
        std::perror ("xvfb-run");
        return 1;
    }
}

int main (int argc, char** argv)
{
    std::vector<std::string> selected;
    std::string run;
    double measuredSeconds = 10.0;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg (argv[i]);
        const bool hasValue = i + 1 < argc;

        if (arg == "--case" && hasValue)
            selected.push_back (argv[++i]);
        else if (arg == "--run" && hasValue)
            run = argv[++i];
        else if (arg == "--seconds" && hasValue)
            measuredSeconds = std::max (1.0, std::atof (argv[++i]));
        else
        {
            std::fprintf (stderr, "usage: %s [--case <name>]... [--run <name>] [--seconds <s>]\ncases:", argv[0]);
            for (const auto& c : windowCases)
                std::fprintf (stderr, " %s", c.name);
            for (const auto& c : repaintCases)
                std::fprintf (stderr, " %s", c.name);
            std::fprintf (stderr, "\n");
            return 2;
        }
    }

    const auto self = std::filesystem::read_symlink ("/proc/self/exe").string();
    const auto* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        return rerunUnderVirtualDisplay (self, argc, argv);

    if (! run.empty())
        return runOne (run, measuredSeconds);

    std::vector<std::string> names;
    for (const auto& c : windowCases)
        names.push_back (c.name);
    for (const auto& c : repaintCases)
        names.push_back (c.name);

    Results results;
    int failures = 0;

    for (const auto& name : names)
    {
        if (! selected.empty() && std::find (selected.begin(), selected.end(), name) == selected.end())
            continue;

        std::fprintf (stderr, "running %s\n", name.c_str());
        std::fflush (stdout);
        if (! runChild (self, name, measuredSeconds, results))
        {
            std::fprintf (stderr, "%s: no figures\n", name.c_str());
            ++failures;
        }
    }

    printResults (results, measuredSeconds);
    return failures == 0 ? 0 : 1;
}
