// GoogleTest goes before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "platform/MemoryPasteboard.h"
#include "platform/SelectionPeer.h"
#include "platform/VirtualDisplay.h"
#include "platform/X11Pasteboard.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

using namespace quarvel;
using platform::PasteboardFlavour;
using platform::X11Pasteboard;
using quarvel::test::SelectionPeer;
using quarvel::test::VirtualDisplay;
using Clock = std::chrono::steady_clock;

extern char** environ;

namespace {

// The display of one test: Xvfb started for it, or the reason the test is skipped.
struct TestDisplay {
    std::optional<VirtualDisplay> server;
    std::string skip;
};

TestDisplay start_display()
{
    auto xvfb = quarvel::test::find_in_path("Xvfb");
    if (!xvfb)
        return { std::nullopt, "Xvfb is not installed (scripts/setup.sh installs it); the X11 clipboard cannot be tested" };
    if (!quarvel::test::find_in_path("xclip"))
        return { std::nullopt, "xclip is not installed (scripts/setup.sh installs it); the X11 clipboard cannot be tested" };
    std::string problem;
    auto server = VirtualDisplay::start(*xvfb, problem);
    if (!server)
        return { std::nullopt, "Xvfb did not start: " + problem };
    return { std::move(server), {} };
}

#define START_DISPLAY(variable)          \
    auto variable = start_display();     \
    if (!variable.server)                \
        GTEST_SKIP() << variable.skip;   \
    auto const& display_name = variable.server->name();

// X errors of the test's own peers are no reason to end the test program.
int ignore_x_errors(Display*, XErrorEvent*)
{
    return 0;
}

struct ProgramResult {
    int status { -1 };
    std::string output;
};

pid_t spawn(std::vector<std::string> const& arguments, std::string const& display_name, int output)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (!std::string_view(*entry).starts_with("DISPLAY="))
            environment.emplace_back(*entry);
    }
    environment.push_back("DISPLAY=" + display_name);
    std::vector<char*> argv;
    for (auto const& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto const& variable : environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Runs an X client to its end and collects what it writes to standard output.
ProgramResult run(std::vector<std::string> const& arguments, std::string const& display_name)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    pid_t pid = spawn(arguments, display_name, fds[1]);
    close(fds[1]);
    ProgramResult result;
    char buffer[65536];
    ssize_t count;
    while ((count = read(fds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<size_t>(count));
    close(fds[0]);
    if (pid > 0)
        result.status = quarvel::test::wait_for_exit(pid, std::chrono::seconds(30));
    return result;
}

// An xclip that holds the clipboard until it is stopped here.
class XclipOwner {
public:
    XclipOwner(std::string const& display_name, std::string const& target, std::string const& content)
    {
        m_file = std::filesystem::temp_directory_path() / ("quarvel-xclip-" + std::to_string(getpid()) + "-" + std::to_string(++s_count));
        std::ofstream(m_file, std::ios::binary) << content;
        m_pid = spawn({ "xclip", "-selection", "clipboard", "-t", target, "-quiet", "-i", m_file.string() }, display_name, -1);
    }
    ~XclipOwner()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            quarvel::test::wait_for_exit(m_pid);
        }
        std::filesystem::remove(m_file);
    }

private:
    static inline int s_count = 0;
    std::filesystem::path m_file;
    pid_t m_pid { -1 };
};

template<typename Condition>
bool within(std::chrono::milliseconds limit, Condition const& condition)
{
    auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

std::unique_ptr<X11Pasteboard> open_pasteboard(std::string const& display_name, platform::X11PasteboardOptions options = {})
{
    XSetErrorHandler(ignore_x_errors);
    auto opened = X11Pasteboard::open(display_name.c_str(), options);
    EXPECT_FALSE(opened.is_error()) << opened.error().chain();
    return opened.is_error() ? nullptr : opened.release_value();
}

std::string const html_document = "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head><body><p><b>Bold</b> caf\xc3\xa9</p></body></html>";

// Waits until the pasteboard sees another owner's content in the flavour.
bool sees(X11Pasteboard& pasteboard, PasteboardFlavour flavour)
{
    return within(std::chrono::milliseconds(30000), [&] { return pasteboard.offers(flavour); });
}

}

TEST(X11Pasteboard, XclipReadsWhatWeWriteByteForByte)
{
    START_DISPLAY(display);
    auto pasteboard = open_pasteboard(display_name);
    ASSERT_TRUE(pasteboard);
    std::string const text = "Bold caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80";
    ASSERT_FALSE(pasteboard->write(text, html_document).is_error());

    auto targets = run({ "xclip", "-selection", "clipboard", "-o", "-t", "TARGETS" }, display_name);
    ASSERT_EQ(targets.status, 0);
    for (char const* target : { "TARGETS\n", "TIMESTAMP\n", "MULTIPLE\n", "text/html\n", "UTF8_STRING\n", "text/plain;charset=utf-8\n" })
        EXPECT_NE(targets.output.find(target), std::string::npos) << target << " missing from " << targets.output;

    EXPECT_EQ(run({ "xclip", "-selection", "clipboard", "-o", "-t", "text/html" }, display_name).output, html_document);
    EXPECT_EQ(run({ "xclip", "-selection", "clipboard", "-o", "-t", "UTF8_STRING" }, display_name).output, text);
    EXPECT_EQ(run({ "xclip", "-selection", "clipboard", "-o", "-t", "text/plain;charset=utf-8" }, display_name).output, text);
    // A target we do not offer is refused.
    EXPECT_NE(run({ "xclip", "-selection", "clipboard", "-o", "-t", "image/png" }, display_name).status, 0);

    // Without HTML the clipboard offers only text.
    ASSERT_FALSE(pasteboard->write("plain", std::nullopt).is_error());
    targets = run({ "xclip", "-selection", "clipboard", "-o", "-t", "TARGETS" }, display_name);
    EXPECT_EQ(targets.output.find("text/html"), std::string::npos) << targets.output;
    EXPECT_FALSE(pasteboard->offers(PasteboardFlavour::Html));
    EXPECT_TRUE(pasteboard->offers(PasteboardFlavour::Text));
    EXPECT_TRUE(pasteboard->read(PasteboardFlavour::Html).is_error());
    EXPECT_EQ(pasteboard->read(PasteboardFlavour::Text).value(), "plain");
}

TEST(X11Pasteboard, ReadsWhatXclipHoldsAndFollowsTheOwnerWithoutARead)
{
    START_DISPLAY(display);
    auto pasteboard = open_pasteboard(display_name);
    ASSERT_TRUE(pasteboard);
    EXPECT_FALSE(pasteboard->offers(PasteboardFlavour::Text));

    {
        XclipOwner owner(display_name, "text/html", html_document);
        // xclip needs a moment to start.
        ASSERT_TRUE(sees(*pasteboard, PasteboardFlavour::Html));
        EXPECT_FALSE(pasteboard->offers(PasteboardFlavour::Text));
        EXPECT_EQ(pasteboard->read(PasteboardFlavour::Html).value(), html_document);
        EXPECT_TRUE(pasteboard->read(PasteboardFlavour::Text).is_error());

        // Our write takes the selection from xclip: the flags are ours at once.
        ASSERT_FALSE(pasteboard->write("mine", std::nullopt).is_error());
        EXPECT_FALSE(pasteboard->offers(PasteboardFlavour::Html));
        EXPECT_TRUE(pasteboard->offers(PasteboardFlavour::Text));
        ASSERT_FALSE(pasteboard->write("mine", "<p>mine</p>").is_error());
        EXPECT_TRUE(pasteboard->offers(PasteboardFlavour::Html));
    }

    // Another owner: a peer that offers only text takes the selection.
    SelectionPeer peer(display_name, "CLIPBOARD", [](SelectionPeer& peer, XSelectionRequestEvent const& request) {
        if (request.target == peer.atom("TARGETS")) {
            long targets[] = { static_cast<long>(peer.atom("TARGETS")), static_cast<long>(peer.atom("UTF8_STRING")) };
            XChangeProperty(peer.display(), request.requestor, request.property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(targets), 2);
            peer.reply(request, request.property);
        } else if (request.target == peer.atom("UTF8_STRING")) {
            XChangeProperty(peer.display(), request.requestor, request.property, request.target, 8, PropModeReplace, reinterpret_cast<unsigned char const*>("peer"), 4);
            peer.reply(request, request.property);
        } else {
            peer.reply(request, None);
        }
    });
    ASSERT_TRUE(peer.owns_selection());
    // The flags follow the new owner's notice, with no read of ours in between.
    EXPECT_TRUE(within(std::chrono::milliseconds(30000), [&] { return pasteboard->offers(PasteboardFlavour::Text) && !pasteboard->offers(PasteboardFlavour::Html); }));
    EXPECT_EQ(pasteboard->read(PasteboardFlavour::Text).value(), "peer");

    // A read at once after another program took the selection, before the news can have
    // come: our copy is no answer.
    ASSERT_FALSE(pasteboard->write("mine again", std::nullopt).is_error());
    peer.take_selection();
    EXPECT_EQ(pasteboard->read(PasteboardFlavour::Text).value(), "peer");
}

// An owner that answers every target with what it holds (a picture here), and gives its list
// of targets slowly: a read that comes before the list is in asks for the list first, and finds
// no text, rather than taking the picture's bytes for text.
TEST(X11Pasteboard, AReadBeforeTheNewOwnersListIsInAsksForTheListFirst)
{
    START_DISPLAY(display);
    auto pasteboard = open_pasteboard(display_name);
    ASSERT_TRUE(pasteboard);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SelectionPeer owner(display_name, "CLIPBOARD", [](SelectionPeer& peer, XSelectionRequestEvent const& request) {
            if (request.target == peer.atom("TARGETS")) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                long targets[] = { static_cast<long>(peer.atom("TARGETS")), static_cast<long>(peer.atom("image/png")) };
                XChangeProperty(peer.display(), request.requestor, request.property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(targets), 2);
            } else {
                XChangeProperty(peer.display(), request.requestor, request.property, request.target, 8, PropModeReplace, reinterpret_cast<unsigned char const*>("\x89PNG"), 4);
            }
            peer.reply(request, request.property);
        });
        ASSERT_TRUE(owner.owns_selection());
        auto reading = pasteboard->start_read(PasteboardFlavour::Text);
        ASSERT_TRUE(within(std::chrono::milliseconds(30000), [&] { return reading->ended(); }));
        EXPECT_EQ(reading->failure(), platform::PasteboardReading::Failure::Empty);
        auto answer = reading->take();
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->is_error());
    }
}

TEST(X11Pasteboard, OneAndAHalfMegabytesGoByIncrBothWays)
{
    START_DISPLAY(display);
    auto pasteboard = open_pasteboard(display_name);
    ASSERT_TRUE(pasteboard);
    std::string large;
    for (size_t i = 0; large.size() < 1'500'000; ++i)
        large += "line " + std::to_string(i) + " caf\xc3\xa9\n";

    ASSERT_FALSE(pasteboard->write(large, "<p>" + large + "</p>").is_error());
    auto read_back = run({ "xclip", "-selection", "clipboard", "-o", "-t", "UTF8_STRING" }, display_name);
    EXPECT_EQ(read_back.output.size(), large.size());
    EXPECT_TRUE(read_back.output == large);
    EXPECT_TRUE(run({ "xclip", "-selection", "clipboard", "-o", "-t", "text/html" }, display_name).output == "<p>" + large + "</p>");

    XclipOwner owner(display_name, "UTF8_STRING", large + "end");
    ASSERT_TRUE(within(std::chrono::milliseconds(30000), [&] { return !pasteboard->offers(PasteboardFlavour::Html); }));
    auto read = pasteboard->read(PasteboardFlavour::Text);
    ASSERT_FALSE(read.is_error()) << read.error().chain();
    EXPECT_EQ(read.value().size(), large.size() + 3);
    EXPECT_TRUE(read.value() == large + "end");
}

TEST(X11Pasteboard, DecodesUtf16WithAByteOrderMarkAndRepairsBadUtf8)
{
    START_DISPLAY(display);
    auto pasteboard = open_pasteboard(display_name);
    ASSERT_TRUE(pasteboard);
    // "<b>é€😀</b>" in UTF-16, little-endian with its mark, as some browsers put HTML there;
    // the text is UTF-8 with a stray byte.
    std::string const utf16("\xff\xfe<\0b\0>\0\xe9\0\xac\x20\x3d\xd8\x00\xde<\0/\0b\0>\0", 24);
    SelectionPeer peer(display_name, "CLIPBOARD", [&](SelectionPeer& peer, XSelectionRequestEvent const& request) {
        std::string content = request.target == peer.atom("text/html") ? utf16 : request.target == peer.atom("UTF8_STRING") ? "ok\xff!" : "";
        if (content.empty()) {
            peer.reply(request, None);
            return;
        }
        XChangeProperty(peer.display(), request.requestor, request.property, request.target, 8, PropModeReplace, reinterpret_cast<unsigned char const*>(content.data()), static_cast<int>(content.size()));
        peer.reply(request, request.property);
    });
    ASSERT_TRUE(peer.owns_selection());
    EXPECT_EQ(pasteboard->read(PasteboardFlavour::Html).value(), "<b>\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80</b>");
    EXPECT_EQ(pasteboard->read(PasteboardFlavour::Text).value(), "ok\xef\xbf\xbd!");
}

TEST(X11Pasteboard, AnOwnerThatNeverAnswersFailsTheReadAfterItsStep)
{
    START_DISPLAY(display);
    // A step of a second, a read of ten minutes in all: the step ends it.
    platform::X11PasteboardOptions options;
    options.read_step = std::chrono::milliseconds(1000);
    options.read_total = std::chrono::minutes(10);
    auto pasteboard = open_pasteboard(display_name, options);
    ASSERT_TRUE(pasteboard);
    SelectionPeer peer(display_name, "CLIPBOARD", [](SelectionPeer&, XSelectionRequestEvent const&) { });
    ASSERT_TRUE(peer.owns_selection());
    auto started = Clock::now();
    auto read = pasteboard->read(PasteboardFlavour::Html);
    auto took = Clock::now() - started;
    EXPECT_TRUE(read.is_error());
    EXPECT_LT(took, std::chrono::seconds(30));
    EXPECT_GE(took, std::chrono::milliseconds(900));
    // A silent owner offers nothing.
    EXPECT_FALSE(pasteboard->offers(PasteboardFlavour::Html));
    EXPECT_FALSE(pasteboard->offers(PasteboardFlavour::Text));
}

TEST(X11Pasteboard, AnIncrementalAnswerBeyondTheLimitIsRefused)
{
    START_DISPLAY(display);
    platform::X11PasteboardOptions options;
    options.read_limit = 1u << 20;
    auto pasteboard = open_pasteboard(display_name, options);
    ASSERT_TRUE(pasteboard);

    // The peer sends 64 KiB pieces for as long as they are taken.
    std::string const piece(65536, 'x');
    std::atomic<int> pieces { 0 };
    struct Transfer {
        Window requestor { 0 };
        Atom property { None };
        Atom target { None };
    };
    Transfer transfer;
    SelectionPeer peer(
        display_name, "CLIPBOARD",
        [&](SelectionPeer& peer, XSelectionRequestEvent const& request) {
            if (request.target != peer.atom("UTF8_STRING")) {
                peer.reply(request, None);
                return;
            }
            transfer = { request.requestor, request.property, request.target };
            XSelectInput(peer.display(), request.requestor, PropertyChangeMask);
            long size = 1 << 30;
            XChangeProperty(peer.display(), request.requestor, request.property, peer.atom("INCR"), 32, PropModeReplace, reinterpret_cast<unsigned char*>(&size), 1);
            peer.reply(request, request.property);
        },
        [&](SelectionPeer& peer, XPropertyEvent const& event) {
            if (event.window != transfer.requestor || event.atom != transfer.property || event.state != PropertyDelete)
                return;
            ++pieces;
            XChangeProperty(peer.display(), transfer.requestor, transfer.property, transfer.target, 8, PropModeReplace, reinterpret_cast<unsigned char const*>(piece.data()), static_cast<int>(piece.size()));
            XFlush(peer.display());
        });
    ASSERT_TRUE(peer.owns_selection());
    auto started = Clock::now();
    auto read = pasteboard->read(PasteboardFlavour::Text);
    ASSERT_TRUE(read.is_error());
    EXPECT_NE(read.error().message().find("more than 1 MiB"), std::string::npos) << read.error().message();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(30));
    // It stopped taking pieces at the limit: 16 pieces fill it, the 17th is one too many.
    EXPECT_LE(pieces.load(), 18);
    EXPECT_GE(pieces.load(), 16);
}

// A slow owner hands 64 KiB by INCR, a piece every 200 ms: the read goes on off the caller's
// thread, which sees the bytes come in and the content once the last piece came.
TEST(X11Pasteboard, AReadGoesOnOffTheCallersThreadAndCountsWhatCame)
{
    START_DISPLAY(display);
    auto pasteboard = open_pasteboard(display_name);
    ASSERT_TRUE(pasteboard);
    std::string content;
    for (int i = 0; content.size() < 65536; ++i)
        content += "Clause " + std::to_string(i) + " of the slow owner.\n";
    quarvel::test::SlowIncrOwner owner(display_name, content, 16384, std::chrono::milliseconds(200));
    ASSERT_TRUE(owner.owns_selection());
    std::atomic<int> ends { 0 };
    auto reading = pasteboard->start_read(PasteboardFlavour::Text, [&] { ++ends; });
    // The owner takes 800 ms for its pieces: a read that waited for them would have ended.
    EXPECT_FALSE(reading->ended()) << "the read waited for the owner";
    EXPECT_LT(reading->received(), content.size());
    EXPECT_TRUE(within(std::chrono::milliseconds(30000), [&] { return reading->received() > 0 && !reading->ended(); }));
    ASSERT_TRUE(within(std::chrono::milliseconds(30000), [&] { return reading->ended(); }));
    EXPECT_EQ(ends.load(), 1);
    EXPECT_EQ(reading->failure(), platform::PasteboardReading::Failure::Answered);
    EXPECT_EQ(reading->received(), content.size());
    auto answer = reading->take();
    ASSERT_TRUE(answer && !answer->is_error());
    EXPECT_EQ(answer->value(), content);
    EXPECT_FALSE(reading->take()) << "the answer is taken once";
}

// Cancelled half way, the read ends at once and takes no more pieces; the next read is
// answered as if nothing had been left over.
TEST(X11Pasteboard, ACancelledReadEndsAtOnceAndTakesNoMorePieces)
{
    START_DISPLAY(display);
    auto pasteboard = open_pasteboard(display_name);
    ASSERT_TRUE(pasteboard);
    std::string const content(40 * 4096, 'c');
    quarvel::test::SlowIncrOwner owner(display_name, content, 4096, std::chrono::milliseconds(100));
    ASSERT_TRUE(owner.owns_selection());
    auto reading = pasteboard->start_read(PasteboardFlavour::Text);
    ASSERT_TRUE(within(std::chrono::milliseconds(30000), [&] { return owner.pieces() >= 2; }));
    reading->cancel();
    EXPECT_TRUE(reading->ended());
    EXPECT_EQ(reading->failure(), platform::PasteboardReading::Failure::Cancelled);
    int const at_cancel = owner.pieces();
    // The owner would go on for four seconds: it is left waiting after the piece it had in hand.
    EXPECT_FALSE(within(std::chrono::milliseconds(1000), [&] { return owner.pieces() > at_cancel + 1; }));
    auto answer = reading->take();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->is_error());
}

// Why a read gave nothing, told apart: nothing of the flavour, too large, no answer in time.
TEST(X11Pasteboard, AFailedReadSaysWhy)
{
    START_DISPLAY(display);
    platform::X11PasteboardOptions options;
    options.read_limit = 1u << 20;
    auto pasteboard = open_pasteboard(display_name, options);
    ASSERT_TRUE(pasteboard);
    using Failure = platform::PasteboardReading::Failure;
    {
        XclipOwner owner(display_name, "image/png", "not text");
        ASSERT_TRUE(within(std::chrono::milliseconds(30000), [&] { return run({ "xclip", "-selection", "clipboard", "-o", "-t", "TARGETS" }, display_name).output.find("image/png") != std::string::npos; }));
        auto reading = pasteboard->start_read(PasteboardFlavour::Text);
        ASSERT_TRUE(within(std::chrono::milliseconds(30000), [&] { return reading->ended(); }));
        EXPECT_EQ(reading->failure(), Failure::Empty);
    }
    {
        quarvel::test::SlowIncrOwner owner(display_name, std::string(2u << 20, 'x'), 256u << 10, std::chrono::milliseconds(0));
        ASSERT_TRUE(owner.owns_selection());
        auto reading = pasteboard->start_read(PasteboardFlavour::Text);
        ASSERT_TRUE(within(std::chrono::milliseconds(30000), [&] { return reading->ended(); }));
        EXPECT_EQ(reading->failure(), Failure::TooLarge);
    }
    {
        SelectionPeer silent(display_name, "CLIPBOARD", [](SelectionPeer&, XSelectionRequestEvent const&) { });
        ASSERT_TRUE(silent.owns_selection());
        auto reading = pasteboard->start_read(PasteboardFlavour::Text);
        ASSERT_TRUE(within(std::chrono::milliseconds(30000), [&] { return reading->ended(); }));
        EXPECT_EQ(reading->failure(), Failure::NoAnswer);
    }
}

TEST(X11Pasteboard, DefaultLimitIsSixtyFourMebibytes)
{
    EXPECT_EQ(platform::X11PasteboardOptions {}.read_limit, 64u << 20);
    EXPECT_EQ(platform::X11PasteboardOptions {}.read_step, std::chrono::milliseconds(1000));
}

TEST(X11Pasteboard, AClipboardManagerGetsTheContentAtExit)
{
    START_DISPLAY(display);
    // The wait at exit is a minute: it ends when the manager took the content.
    platform::X11PasteboardOptions options;
    options.save_wait = std::chrono::minutes(1);
    auto pasteboard = open_pasteboard(display_name, options);
    ASSERT_TRUE(pasteboard);
    ASSERT_FALSE(pasteboard->write("kept text", html_document).is_error());

    // The manager takes what it is asked to keep in one MULTIPLE request, as the desktops'
    // managers do, then says it is done.
    std::string kept_text;
    std::string kept_html;
    bool refused_image = false;
    std::atomic<bool> asked { false };
    SelectionPeer manager(display_name, "CLIPBOARD_MANAGER", [&](SelectionPeer& peer, XSelectionRequestEvent const& request) {
        if (request.target != peer.atom("SAVE_TARGETS")) {
            peer.reply(request, None);
            return;
        }
        asked = true;
        Atom text = peer.atom("KEPT_TEXT");
        Atom html = peer.atom("KEPT_HTML");
        Atom image = peer.atom("KEPT_IMAGE");
        long pairs[] = { static_cast<long>(peer.atom("UTF8_STRING")), static_cast<long>(text), static_cast<long>(peer.atom("text/html")), static_cast<long>(html),
            static_cast<long>(peer.atom("image/png")), static_cast<long>(image) };
        Atom list = peer.atom("KEPT_LIST");
        XChangeProperty(peer.display(), peer.window(), list, peer.atom("ATOM_PAIR"), 32, PropModeReplace, reinterpret_cast<unsigned char*>(pairs), 6);
        if (peer.convert_clipboard(peer.atom("MULTIPLE"), list)) {
            kept_text = peer.take_property(text);
            kept_html = peer.take_property(html);
            auto answered = peer.take_property(list);
            refused_image = answered.size() == 6 * sizeof(long) && reinterpret_cast<long const*>(answered.data())[5] == None;
        }
        peer.reply(request, request.property);
    });
    ASSERT_TRUE(manager.owns_selection());
    auto started = Clock::now();
    pasteboard.reset();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(30));
    EXPECT_TRUE(asked.load());
    EXPECT_EQ(kept_text, "kept text");
    EXPECT_EQ(kept_html, html_document);
    EXPECT_TRUE(refused_image);
}

TEST(X11Pasteboard, ClosesQuicklyWithoutAClipboardManager)
{
    START_DISPLAY(display);
    // Without a manager nothing is waited for, however long the wait at exit may be.
    platform::X11PasteboardOptions options;
    options.save_wait = std::chrono::minutes(1);
    auto pasteboard = open_pasteboard(display_name, options);
    ASSERT_TRUE(pasteboard);
    ASSERT_FALSE(pasteboard->write("text", std::nullopt).is_error());
    auto started = Clock::now();
    pasteboard.reset();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(30));
}

TEST(Pasteboard, WithoutADisplayTheClipboardIsInMemory)
{
    auto saved = getenv("DISPLAY") ? std::optional<std::string>(getenv("DISPLAY")) : std::nullopt;
    unsetenv("DISPLAY");
    auto pasteboard = platform::Pasteboard::open_default();
    EXPECT_NE(dynamic_cast<platform::MemoryPasteboard*>(pasteboard.get()), nullptr);
    ASSERT_FALSE(pasteboard->write("text", std::nullopt).is_error());
    EXPECT_EQ(pasteboard->read(PasteboardFlavour::Text).value(), "text");
    if (saved)
        setenv("DISPLAY", saved->c_str(), 1);
}
