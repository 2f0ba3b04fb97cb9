#include "net/DownloadFile.h"

#include <cmath>
#include <limits>

#include "engine/Clock.h"
#include "engine/SceneObject.h"
#include "engine/base/Errors.h"
#include "net/Utility.h"
#include "tests/net/download/DownloadFixture.h"

namespace fs = std::filesystem;
using quilltest::TestHttpsServer;

namespace {

// What the callbacks of one download saw.
struct Seen {
    std::vector<std::uint64_t> totals;
    std::vector<float> progress;
    std::vector<std::string> completed;
    std::vector<std::string> errors;
    std::vector<std::string> order;

    void attach(DownloadFile::DownFileHandler& h) {
        h.OnReceiveTotalLength(
             [this](std::uint64_t n) { totals.push_back(n), order.push_back("total"); })
            .OnProgress([this](float p) { progress.push_back(p), order.push_back("progress"); })
            .OnCompleted(
                [this](const std::string& t) { completed.push_back(t), order.push_back("done"); })
            .OnError(
                [this](const std::string& u) { errors.push_back(u), order.push_back("error"); });
    }
    bool ended() const { return !completed.empty() || !errors.empty(); }
};

class DownloadFileTest : public downloadtest::DownloadTest {
protected:
    DownloadFile& downloader() { return DownloadFile::Instance(); }

    // Starts and attaches; fails the test when the start is refused.
    std::shared_ptr<DownloadFile::DownFileHandler> start(const std::string& url,
                                                         const std::string& save, Seen& seen) {
        auto h = downloader().StartDownload(url, save);
        EXPECT_NE(h, nullptr);
        if (h) {
            seen.attach(*h);
        }
        return h;
    }
    // Until the callbacks ended and the scan forgot the URL.
    void finish(const std::string& url, const Seen& seen) {
        ASSERT_TRUE(stepUntil([&] { return seen.ended() && !downloader().IsDownloading(url); }));
    }
};

TEST_F(DownloadFileTest, FreshDownloadAsksFromZeroAndTheTargetAppearsOnlyAtCompletion) {
    const std::string body = randomBytes(300 * 1024, 1);
    server.serve("/f.bin", body);
    const std::string url = server.url("/f.bin");
    const std::string save = pathOf("f.bin");
    quilltest::LogCapture log;
    Seen seen;
    bool targetSeenEarly = false;
    bool partialSeen = false;
    bool runningAtCompletion = false;
    std::shared_ptr<DownloadFile::DownFileHandler> again;
    auto h = start(url, save, seen);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->FileName(), "f.bin");
    EXPECT_EQ(h->FileNameTemp(), "f.bin.temp");
    EXPECT_EQ(h->DirectoryPath(), dir().string());
    EXPECT_TRUE(downloader().IsDownloading(url));
    h->OnProgress([&](float) {
         targetSeenEarly = targetSeenEarly || fs::exists(save);
         partialSeen = partialSeen || fs::exists(save + ".temp");
     }).OnCompleted([&](const std::string&) {
        // Still in the map until the scan reports it.
        runningAtCompletion = downloader().IsDownloading(url);
        again = downloader().StartDownload(url, save);
    });
    finish(url, seen);

    const auto seenRequests = server.requests("/f.bin");
    ASSERT_EQ(seenRequests.size(), 1u);
    EXPECT_EQ(seenRequests[0].header("Range"), "bytes=0-");
    EXPECT_EQ(seenRequests[0].query.rfind("t=", 0), 0u);
    EXPECT_FALSE(targetSeenEarly);
    EXPECT_TRUE(partialSeen);
    EXPECT_TRUE(runningAtCompletion);
    EXPECT_EQ(again, nullptr);
    EXPECT_TRUE(log.contains("下载列表已经存在路径=>" + url));
    EXPECT_TRUE(log.contains("Success"));
    EXPECT_EQ(seen.totals, std::vector<std::uint64_t>{body.size()});
    ASSERT_FALSE(seen.progress.empty());
    EXPECT_FLOAT_EQ(seen.progress.back(), 1.0f);
    EXPECT_EQ(seen.order.front(), "total");
    EXPECT_EQ(seen.order.back(), "done");
    EXPECT_EQ(seen.completed, std::vector<std::string>{save});
    EXPECT_TRUE(seen.errors.empty());
    EXPECT_EQ(read(save), body);
    EXPECT_FALSE(fs::exists(save + ".temp"));
    EXPECT_EQ(h->ContentLength(), body.size());
    EXPECT_EQ(h->DownedLength(), body.size());

    // Accepted again once reported: from byte 0, replacing the target.
    server.serve("/f.bin", "second");
    Seen second;
    start(url, save, second);
    finish(url, second);
    EXPECT_EQ(server.requests("/f.bin").back().header("Range"), "bytes=0-");
    EXPECT_EQ(read(save), "second");
}

TEST_F(DownloadFileTest, ResumesFromThePartialFile) {
    const std::string body = randomBytes(100000, 2);
    const std::size_t n = 37000;
    server.serve("/r.bin", body);
    const std::string save = pathOf("r.bin");
    write(save + ".temp", body.substr(0, n));
    Seen seen;
    auto h = start(server.url("/r.bin"), save, seen);
    EXPECT_EQ(h->DownedLength(), n);
    finish(server.url("/r.bin"), seen);
    EXPECT_EQ(server.requests("/r.bin").at(0).header("Range"), "bytes=" + std::to_string(n) + "-");
    EXPECT_EQ(seen.totals, std::vector<std::uint64_t>{body.size()});
    ASSERT_FALSE(seen.progress.empty());
    // The first value already counts the bytes that were on disk.
    EXPECT_GT(seen.progress.front(), static_cast<float>(n) / static_cast<float>(body.size()));
    EXPECT_FLOAT_EQ(seen.progress.back(), 1.0f);
    EXPECT_EQ(read(save), body);
}

TEST_F(DownloadFileTest, CutsAtRandomOffsetsRestartedFromTheErrorCallbackGiveAnExactCopy) {
    std::mt19937 rng(20240611);
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::size_t size = 64 * 1024 + rng() % (192 * 1024);
        const std::string body = randomBytes(size, 1000 + run);
        const std::string path = "/cut" + std::to_string(run);
        const std::string url = server.url(path);
        const std::string save = pathOf("cut" + std::to_string(run) + ".bin");
        const std::string source = pathOf("source" + std::to_string(run) + ".bin");
        write(source, body);

        // Each attempt is cut somewhere past what is on disk; after a few the file comes whole.
        int attempts = 0;
        const int cuts = 1 + static_cast<int>(rng() % 4);
        auto nextRoute = [&](std::uint64_t onDisk) {
            std::size_t cut = size;
            if (attempts < cuts && onDisk + 1 < size) {
                cut = onDisk + 1 + rng() % (size - onDisk - 1);
            }
            server.cutAfter(path, body, cut, TestHttpsServer::RangeMode::Honour);
        };
        bool done = false;
        std::function<void()> begin = [&] {
            ++attempts;
            auto h = downloader().StartDownload(url, save);
            ASSERT_NE(h, nullptr);
            h->OnError([&](const std::string& u) {
                 EXPECT_EQ(u, url);
                 nextRoute(fs::file_size(save + ".temp"));
                 begin();
             }).OnCompleted([&](const std::string&) { done = true; });
        };
        nextRoute(0);
        begin();
        ASSERT_TRUE(stepUntil([&] { return done && !downloader().IsDownloading(url); }));
        EXPECT_EQ(Utility::GetFileHash(save), Utility::GetFileHash(source));
        EXPECT_GT(attempts, 1);
        const auto requests = server.requests(path);
        ASSERT_EQ(requests.size(), static_cast<std::size_t>(attempts));
        EXPECT_EQ(requests.front().header("Range"), "bytes=0-");
    }
}

TEST_F(DownloadFileTest, AHostThatIgnoresRangesRestartsThePartialFile) {
    const std::string body = randomBytes(90000, 3);
    server.serve("/i.bin", body, "application/octet-stream", TestHttpsServer::RangeMode::Ignore);
    const std::string save = pathOf("i.bin");
    write(save + ".temp", body.substr(0, 20000));
    Seen seen;
    start(server.url("/i.bin"), save, seen);
    finish(server.url("/i.bin"), seen);
    EXPECT_EQ(server.requests("/i.bin").at(0).header("Range"), "bytes=20000-");
    EXPECT_EQ(seen.totals, std::vector<std::uint64_t>{body.size()});
    EXPECT_FLOAT_EQ(seen.progress.back(), 1.0f);
    EXPECT_EQ(read(save), body);
}

TEST_F(DownloadFileTest, AnswersThatAreNotTheRequestedBytesLeaveThePartialFileAlone) {
    server.fail("/404.bin", 404, "no such file");
    server.fail("/500.bin", 500, "server fault");
    struct Case {
        std::string path;
        std::string onDisk;
    };
    const std::vector<Case> cases = {{"/404.bin", ""}, {"/404.bin", "abc"}, {"/500.bin", "abcdef"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " with " + std::to_string(c.onDisk.size()) + " bytes on disk");
        const std::string save = pathOf("x" + c.path.substr(1));
        write(save + ".temp", c.onDisk);
        quilltest::LogCapture log;
        Seen seen;
        start(server.url(c.path), save, seen);
        finish(server.url(c.path), seen);
        EXPECT_EQ(seen.errors, std::vector<std::string>{server.url(c.path)});
        EXPECT_TRUE(seen.completed.empty());
        EXPECT_TRUE(seen.totals.empty());
        EXPECT_TRUE(seen.progress.empty());
        EXPECT_TRUE(log.contains("ProtocolError"));
        EXPECT_EQ(read(save + ".temp"), c.onDisk);
        EXPECT_FALSE(fs::exists(save));
    }
}

// A range from the end of a partial file that already holds the whole file is answered 416 with
// "bytes */<size>"; object stores answer an empty file that way even at byte 0.
TEST_F(DownloadFileTest, A416ThatFindsThePartialFileWholeCompletesEveryOther416Fails) {
    const std::string body = randomBytes(5000, 4);
    server.serve("/whole.bin", body);
    server.serve("/empty.bin", "");
    server.serve("/shrunk.bin", body.substr(0, 3000));  // 416 "bytes */3000"
    server.fail("/longer.bin", 416, "", {{"Content-Range", "bytes */6000"}});
    server.fail("/bare.bin", 416, "range not satisfiable");  // no Content-Range
    struct Case {
        std::string path;
        std::optional<std::string> onDisk;  // no partial file when absent
        bool completes;
    };
    const std::vector<Case> cases = {
        {"/whole.bin", body, true},   {"/empty.bin", std::nullopt, true},
        {"/empty.bin", "", true},     {"/shrunk.bin", body, false},
        {"/longer.bin", body, false}, {"/bare.bin", body, false},
        {"/bare.bin", "", false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string held = c.onDisk.value_or("");
        SCOPED_TRACE(c.path + " with " + (c.onDisk ? std::to_string(held.size()) : "no") +
                     " bytes on disk");
        const std::string save = pathOf("w" + std::to_string(i) + ".bin");
        if (c.onDisk) {
            write(save + ".temp", *c.onDisk);
        }
        quilltest::LogCapture log;
        Seen seen;
        start(server.url(c.path), save, seen);
        finish(server.url(c.path), seen);
        EXPECT_EQ(server.requests(c.path).back().header("Range"),
                  "bytes=" + std::to_string(held.size()) + "-");
        EXPECT_TRUE(seen.progress.empty());
        if (c.completes) {
            EXPECT_EQ(seen.order, (std::vector<std::string>{"total", "done"}));
            EXPECT_EQ(seen.totals, std::vector<std::uint64_t>{held.size()});
            EXPECT_EQ(seen.completed, std::vector<std::string>{save});
            EXPECT_TRUE(log.contains("Success"));
            EXPECT_EQ(read(save), held);
            EXPECT_FALSE(fs::exists(save + ".temp"));
        } else {
            EXPECT_EQ(seen.order, std::vector<std::string>{"error"});
            EXPECT_TRUE(log.contains("ProtocolError"));
            EXPECT_EQ(read(save + ".temp"), held);
            EXPECT_FALSE(fs::exists(save));
        }
    }
}

// Answers the test server does not give, handed to the sink the way the HTTP client does.
TEST_F(DownloadFileTest, ASinkRefusesRangesThatDoNotContinueThePartialFile) {
    struct Case {
        long status;
        engine::HttpHeaders headers;
    };
    const std::vector<Case> cases = {
        {206, {{"Content-Range", "bytes 0-9/10"}}},  // from the start, not from byte 4
        {206, {{"Content-Range", "bytes 4-7/10"}}},  // stops short of the end
        {206, {{"Content-Range", "bytes */10"}}},   {206, {}}, {204, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const std::string save = pathOf("m.bin");
        write(save + ".temp", "abcd");
        Seen seen;
        {
            DownloadFile::DownFileHandler h(save);
            seen.attach(h);
            engine::HttpSink& sink = h;
            sink.onResponseStart(c.status, c.headers, 6);
            EXPECT_FALSE(sink.failure().empty());
            const std::string bytes = "efghij";
            EXPECT_FALSE(
                sink.onData(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            sink.onComplete();
            sink.onDispose();
        }
        EXPECT_EQ(read(save + ".temp"), "abcd");
        EXPECT_FALSE(fs::exists(save));
        EXPECT_TRUE(seen.order.empty());
    }
}

TEST_F(DownloadFileTest, TwoDownloadsFinishingInOneFrameAreReportedInTwoFrames) {
    server.serve("/a", "alpha");
    server.serve("/b", "beta");
    Seen a, b;
    start(server.url("/a"), pathOf("a"), a);
    start(server.url("/b"), pathOf("b"), b);
    // The client alone, outside of frames, until both bodies are complete.
    for (int i = 0; i < 3000 && !(a.ended() && b.ended()); ++i) {
        client().waitForActivity(5);
        client().frameBegin();
    }
    ASSERT_TRUE(a.ended() && b.ended());
    quilltest::LogCapture log;
    EXPECT_EQ(downloader().listRequest.size(), 2u);
    player.frames(1);
    EXPECT_EQ(downloader().listRequest.size(), 1u);
    EXPECT_EQ(log.count("Success"), 1u);
    player.frames(1);
    EXPECT_TRUE(downloader().listRequest.empty());
    EXPECT_EQ(log.count("Success"), 2u);
    EXPECT_EQ(read(pathOf("a")), "alpha");
    EXPECT_EQ(read(pathOf("b")), "beta");
}

TEST_F(DownloadFileTest, ASecondStartOfARunningUrlIsRefused) {
    const std::string body = randomBytes(50000, 5);
    server.serve("/s", body);
    const std::string url = server.url("/s");
    quilltest::LogCapture log;
    Seen seen;
    start(url, pathOf("one"), seen);
    EXPECT_EQ(downloader().StartDownload(url, pathOf("two")), nullptr);
    EXPECT_EQ(log.count("下载列表已经存在路径=>" + url), 1u);
    std::shared_ptr<DownloadFile::DownFileHandler> h;
    EXPECT_TRUE(downloader().IsDownloading(url, h));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->FileName(), "one");
    finish(url, seen);
    EXPECT_EQ(read(pathOf("one")), body);
    EXPECT_FALSE(fs::exists(pathOf("two")) || fs::exists(pathOf("two") + ".temp"));
    EXPECT_FALSE(downloader().IsDownloading(url, h));
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(server.requests("/s").size(), 1u);
}

TEST_F(DownloadFileTest, StopDestroyAndQuitEndDownloadsWithoutCallbacks) {
    const std::string body = randomBytes(80000, 6);
    server.stallAfter("/stall1", body, 30000);
    server.stallAfter("/stall2", body, 30000);
    quilltest::LogCapture log;
    Seen one, two, three;
    start(server.url("/stall1"), pathOf("s1"), one);
    start(server.url("/stall2"), pathOf("s2"), two);
    ASSERT_TRUE(stepUntil([&] { return !one.progress.empty() && !two.progress.empty(); }));

    downloader().StopDownload(server.url("/stall1"));
    EXPECT_FALSE(downloader().IsDownloading(server.url("/stall1")));
    downloader().StopDownload(server.url("/nothing"));
    EXPECT_TRUE(log.contains("不存在下载的请求=>" + server.url("/nothing")));

    engine::destroy(downloader().sceneObject());
    player.frames(3);
    EXPECT_EQ(client().activeRequests(), 0u);
    for (const Seen* s : {&one, &two}) {
        EXPECT_TRUE(s->completed.empty());
        EXPECT_TRUE(s->errors.empty());
    }
    // The partial files stay for a later resume.
    EXPECT_FALSE(read(pathOf("s1") + ".temp").empty());
    EXPECT_EQ(read(pathOf("s2") + ".temp"), body.substr(0, fs::file_size(pathOf("s2") + ".temp")));

    // A new instance resumes, and quitting releases it without callbacks too.
    start(server.url("/stall2"), pathOf("s2"), three);
    const std::string range =
        "bytes=" + std::to_string(fs::file_size(pathOf("s2") + ".temp")) + "-";
    ASSERT_TRUE(stepUntil([&] { return server.requests("/stall2").size() == 2; }));
    player.frames(2);
    player->quit();
    EXPECT_TRUE(three.completed.empty());
    EXPECT_TRUE(three.errors.empty());
    EXPECT_EQ(client().activeRequests(), 0u);
    EXPECT_EQ(server.requests("/stall2").back().header("Range"), range);
}

TEST_F(DownloadFileTest, ProgressWithoutALengthAndAPartialFileThatVanished) {
    const std::string body = randomBytes(70000, 7);
    server.serveChunked("/chunked", body, 9000);
    Seen seen;
    start(server.url("/chunked"), pathOf("c"), seen);
    finish(server.url("/chunked"), seen);
    EXPECT_TRUE(seen.totals.empty());
    ASSERT_FALSE(seen.progress.empty());
    for (float p : seen.progress) {
        EXPECT_EQ(p, std::numeric_limits<float>::infinity());
    }
    EXPECT_EQ(read(pathOf("c")), body);

    // The partial file removed under the download: the target stays, the callback still comes.
    server.serve("/v", body);
    write(pathOf("v"), "old target");
    quilltest::LogCapture log;
    Seen vanished;
    auto h = start(server.url("/v"), pathOf("v"), vanished);
    h->OnProgress([&](float) { fs::remove(pathOf("v") + ".temp"); });
    finish(server.url("/v"), vanished);
    EXPECT_TRUE(log.contains("生成文件失败=>下载的文件不存在！"));
    EXPECT_EQ(vanished.completed, std::vector<std::string>{pathOf("v")});
    EXPECT_EQ(read(pathOf("v")), "old target");
}

TEST_F(DownloadFileTest, BadSavePathsAreRefusedBeforeAnythingStarts) {
    server.serve("/p", "x");
    for (const std::string save : {"", "name-only.bin"}) {
        SCOPED_TRACE(save);
        EXPECT_THROW(downloader().StartDownload(server.url("/p"), save), engine::ArgumentError);
        EXPECT_FALSE(fs::exists(save + ".temp"));
    }
    EXPECT_THROW(downloader().StartDownload(server.url("/p"), pathOf("sub/")),
                 engine::ArgumentError);
    EXPECT_THROW(downloader().StartDownload(server.url("/p"), pathOf("missing/dir/f")),
                 engine::IoError);
    EXPECT_TRUE(downloader().listRequest.empty());
    player.frames(3);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(DownloadFileTest, TimestampQuery) {
    engine::Clock::setSource([] { return std::int64_t{638000000000000000}; });
    EXPECT_EQ(DownloadFile::UrlWithTimestampParam("https://h/a"),
              "https://h/a?t=638000000000000000");
    EXPECT_EQ(DownloadFile::UrlWithTimestampParam("https://h/a?v=1"),
              "https://h/a?v=1&t=638000000000000000");
    EXPECT_EQ(DownloadFile::UrlWithTimestampParam(""), "");
    EXPECT_EQ(DownloadFile::UrlWithTimestampParam(" \t\n"), "");
    engine::Clock::setSource({});
}

}  // namespace
