/*
 * Checks the WebExtentions download helpers and the sprite conversion against a test server, with
 * a component named runner passed in as the owner of each request. A typical test registers
 * answers on the server, starts downloads whose callbacks raise a counter, and lets waitFor run
 * until the counter reaches the wanted number. Only then does it look at the results, the requests
 * the server saw and the files left on disk. The locals that callbacks write to are captured by
 * reference, so they have to outlive the wait. Where no callback is due, the tests step a fixed
 * number of frames or poll the server or client instead.
 */
#include "net/WebExtentions.h"

#include "engine/Clock.h"
#include "engine/SceneObject.h"
#include "engine/base/Errors.h"
#include "net/CacheBusting.h"
#include "tests/net/web/WebFixture.h"
#include "tests/support/TestImages.h"

namespace fs = std::filesystem;
using Bytes = WebExtentions::Bytes;
using webtest::WebTest;

namespace {

constexpr std::int64_t kTicks = 638400000000000000;

// The clock is pinned to kTicks so that the cache-busting query, which holds the tick count, can
// be compared as an exact string.
class WebExtentionsTest : public WebTest {
protected:
    WebExtentionsTest() {
        engine::Clock::setSource([] { return kTicks; });
        server.serve("/a.txt", "alpha", "text/plain");
        // The sides differ, so a mix-up of width and height shows in the size checks.
        server.serve("/img.png", quilltest::makePng(300, 200), "image/png");
    }
    // The source is set through a static call and would outlive the fixture. The empty function
    // takes the lambda out again, so later tests don't see the pinned time.
    ~WebExtentionsTest() override { engine::Clock::setSource({}); }
};

// The joining character depends on whether a question mark stands anywhere in the string, even
// behind a '#'. The pair is appended at the very end, so with "#top?x" it lands inside the
// fragment. An empty URL is accepted and gives just the query.
TEST(CacheBustingTest, JoinsWithAmpersandWhenTheUrlHoldsAQuestionMark) {
    EXPECT_EQ(net::cacheBustingUrl("https://h/a.txt", 5), "https://h/a.txt?t5=t");
    EXPECT_EQ(net::cacheBustingUrl("https://h/a.txt?v=1", 5), "https://h/a.txt?v=1&t5=t");
    EXPECT_EQ(net::cacheBustingUrl("https://h/a.txt#top?x", 5), "https://h/a.txt#top?x&t5=t");
    EXPECT_EQ(net::cacheBustingUrl("", 123), "?t123=t");
}

// Every overload, with the flag on, off, or not given, leaves the expected query at the server.
TEST_F(WebExtentionsTest, EveryOverloadFormsTheQueryOnlyWhenAsked) {
    using Start = std::function<void(const std::string& url, int flag, int& calls)>;
    // Used by the "file" entry only. The "text file" entry passes an empty path and so works
    // through a temporary file.
    const auto path = (player.root().path() / "saved.bin").string();
    // flag: -1 the overload without it, 0 false, 1 true.
    const std::vector<std::pair<std::string, Start>> ops = {
        {"text",
         [&](auto& u, int f, int& c) {
             // c is bound to the calls variable of the loop below, so the capture stays valid
             // after this lambda has returned, as long as that loop body is still running.
             auto cb = [&c](std::optional<std::string>) { ++c; };
             f < 0 ? WebExtentions::GetWebText(runner, u, cb)
                   : WebExtentions::GetWebText(runner, u, f == 1, cb);
         }},
        {"file",
         [&](auto& u, int f, int& c) {
             auto cb = [&c](std::optional<Bytes>) { ++c; };
             f < 0 ? WebExtentions::GetWebFile(runner, u, path, cb)
                   : WebExtentions::GetWebFile(runner, u, f == 1, path, cb);
         }},
        {"text file",
         [&](auto& u, int f, int& c) {
             auto cb = [&c](std::optional<std::string>) { ++c; };
             f < 0 ? WebExtentions::GetWebTextFile(runner, u, "", cb)
                   : WebExtentions::GetWebTextFile(runner, u, f == 1, "", cb);
         }},
        {"texture",
         [&](auto& u, int f, int& c) {
             // GetWebTexture2D is overloaded on the callback type, so the declared type of cb
             // picks the texture version here and the sprite version in the next entry.
             WebExtentions::TextureCallback cb = [&c](std::shared_ptr<engine::Texture>) { ++c; };
             f < 0 ? WebExtentions::GetWebTexture2D(runner, u, cb)
                   : WebExtentions::GetWebTexture2D(runner, u, f == 1, cb);
         }},
        {"sprite",
         [&](auto& u, int f, int& c) {
             WebExtentions::SpriteCallback cb = [&c](std::shared_ptr<engine::SpriteImage>) { ++c; };
             f < 0 ? WebExtentions::GetWebTexture2D(runner, u, cb)
                   : WebExtentions::GetWebTexture2D(runner, u, f == 1, cb);
         }},
    };
    const std::string busted = "t" + std::to_string(kTicks) + "=t";
    for (const auto& [name, start] : ops) {
        // Five operations, three flags and two queries make 30 downloads, each started only after
        // the one before has been waited for.
        for (int flag : {-1, 0, 1}) {
            for (const std::string& query : {std::string(), std::string("v=1")}) {
                SCOPED_TRACE(name + " flag " + std::to_string(flag) + " query " + query);
                // Without this, requests of earlier rounds would be counted in the check for
                // exactly one request below.
                server.clearRequests();
                int calls = 0;
                start(server.url("/a.txt") + (query.empty() ? "" : "?" + query), flag, calls);
                // The body of /a.txt is no image, yet the texture and sprite entries still call
                // back once. This test looks only at the count and the query.
                waitFor(calls);
                EXPECT_EQ(calls, 1);
                const auto seen = server.requests("/a.txt");
                // This has to be an ASSERT, because seen[0] is read next.
                ASSERT_EQ(seen.size(), 1u);
                // With flag 1 and "v=1" the server must see "v=1&t638400000000000000=t", and with
                // no query of its own just the t part. Flags -1 and 0 must leave the query
                // untouched.
                const std::string expected =
                    flag == 1 ? (query.empty() ? busted : query + "&" + busted) : query;
                EXPECT_EQ(seen[0].query, expected);
            }
        }
    }
}

TEST_F(WebExtentionsTest, EachFailureCallsBackOnceWithNothing) {
    server.fail("/404", 404, "not here");
    server.fail("/500", 500);
    // The body has 50000 bytes and the connection ends after 20000, so a partly received body has
    // to count as a failure and not be handed on.
    server.cutAfter("/cut", std::string(50000, 'x'), 20000);
    const std::vector<std::string> urls = {server.url("/404"), server.url("/500"),
                                           quilltest::TestHttpsServer::refusedUrl("/a"),
                                           server.url("/cut")};
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        int calls = 0;
        int empties = 0;
        WebExtentions::GetWebText(runner, url, [&](std::optional<std::string> t) {
            ++calls;
            // The negation is true for a missing value and adds 1, so empties equals calls only if
            // no callback got a value.
            empties += !t;
        });
        WebExtentions::GetWebFile(runner, url, "", [&](std::optional<Bytes> b) {
            ++calls;
            empties += !b;
        });
        // A path made of blanks is handled like an empty one: the request still runs and calls
        // back.
        WebExtentions::GetWebTextFile(runner, url, "  ", [&](std::optional<std::string> t) {
            ++calls;
            empties += !t;
        });
        // The lambda takes auto and would fit either overload, so the wrapper type is what selects
        // one.
        WebExtentions::GetWebTexture2D(runner, url, WebExtentions::TextureCallback([&](auto t) {
                                           ++calls;
                                           empties += !t;
                                       }));
        WebExtentions::GetWebTexture2D(runner, url, WebExtentions::SpriteCallback([&](auto s) {
                                           ++calls;
                                           empties += !s;
                                       }));
        waitFor(calls, 5);
        EXPECT_EQ(calls, 5);
        EXPECT_EQ(empties, 5);
        // Failed downloads must clear away their temporary files too, including the partial one
        // from /cut.
        EXPECT_TRUE(fs::is_empty(cache()));
    }
}

TEST_F(WebExtentionsTest, BodiesAndTheirDecoding) {
    server.serve("/empty", "", "text/plain");
    // The text starts with a UTF-8 byte order mark. The \xC3 opens a two-byte sequence, but '('
    // cannot continue it, so that byte is invalid.
    server.serve("/bom", "\xEF\xBB\xBFhi\xC3(", "text/plain");
    server.serve("/latin1", "gr\xFC\xDF", "text/plain; charset=iso-8859-1");
    std::optional<std::string> empty, bom, latin1;
    std::optional<Bytes> emptyBytes;
    int calls = 0;
    // The result is stored before the counter goes up, so once waitFor returns the value is in
    // place.
    WebExtentions::GetWebText(runner, server.url("/empty"), [&](auto t) { empty = t, ++calls; });
    WebExtentions::GetWebFile(runner, server.url("/empty"), "",
                              [&](auto b) { emptyBytes = b, ++calls; });
    WebExtentions::GetWebTextFile(runner, server.url("/bom"), "",
                                  [&](auto t) { bom = t, ++calls; });
    WebExtentions::GetWebText(runner, server.url("/latin1"), [&](auto t) { latin1 = t, ++calls; });
    waitFor(calls, 4);
    // An empty body is a success: the callback gets an empty value, not a missing one. Callers
    // must test has_value and not emptiness to detect failure.
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, "");
    ASSERT_TRUE(emptyBytes.has_value());
    EXPECT_TRUE(emptyBytes->empty());
    // The byte order mark is kept, the stray \xC3 becomes the replacement character EF BF BD, and
    // the '(' after it survives.
    EXPECT_EQ(bom, "\xEF\xBB\xBFhi\xEF\xBF\xBD(");
    // The charset in the content type is honoured: the single bytes FC and DF come out as the
    // UTF-8 pairs C3 BC and C3 9F.
    EXPECT_EQ(latin1, "gr\xC3\xBC\xC3\x9F");
}

TEST_F(WebExtentionsTest, TemporaryFilesAreGoneOnceTheCallbackReturned) {
    std::optional<Bytes> bytes;
    bool fileDuringCallback = false;
    int calls = 0;
    WebExtentions::GetWebFile(runner, server.url("/a.txt"), "", [&](auto b) {
        bytes = b;
        ++calls;
        // Sampled inside the callback, because the temporary file must still exist at that moment
        // and is removed only after the callback returns.
        fileDuringCallback = !fs::is_empty(cache());
    });
    // A null callback is allowed. The download still runs and its temporary file must still be
    // removed.
    WebExtentions::GetWebFile(runner, server.url("/a.txt"), " \t", nullptr);
    WebExtentions::GetWebTextFile(runner, server.url("/a.txt"), "", nullptr);
    // No frame has run yet, so the three calls have returned without leaving anything in the cache
    // folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(cache()), {}), 0);
    waitFor(calls);
    // The two downloads without a callback can't be counted by calls, so the server's request
    // count shows that they were sent.
    ASSERT_TRUE(quilltest::stepUntilNet(*player, [&] { return server.requests().size() == 3; }));
    // A request seen by the server is not yet finished on the client. The extra frames give the
    // downloads time to end and clean up.
    player.frames(10);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "alpha");
    EXPECT_TRUE(fileDuringCallback);
    EXPECT_TRUE(fs::is_empty(cache()));
}

TEST_F(WebExtentionsTest, SavePathFoldersAreMadeAndTheOldFileGoesFirst) {
    const fs::path nested = player.root().path() / "deep" / "er" / "a.txt";
    int calls = 0;
    std::optional<std::string> text;
    WebExtentions::GetWebTextFile(runner, server.url("/a.txt"), nested.string(),
                                  [&](auto t) { text = t, ++calls; });
    waitFor(calls);
    EXPECT_EQ(text, "alpha");
    EXPECT_EQ(read(nested), "alpha");

    // The old file is gone before the request is sent; an error body is what remains.
    server.fail("/404", 404, "err");
    const fs::path old = player.root().path() / "old.bin";
    write(old, "OLD");
    // Starts with a value, so finding it empty later proves that the callback replaced it.
    std::optional<Bytes> bytes = Bytes{1};
    WebExtentions::GetWebFile(runner, server.url("/404"), old.string(),
                              [&](auto b) { bytes = b, ++calls; });
    // Checked before any frame runs, so the removal has to happen within the call itself.
    EXPECT_FALSE(fs::exists(old));
    waitFor(calls, 2);
    EXPECT_FALSE(bytes.has_value());
    EXPECT_EQ(read(old), "err");

    write(old, "OLD");
    WebExtentions::GetWebFile(runner, quilltest::TestHttpsServer::refusedUrl(), old.string(),
                              [&](auto b) { bytes = b, ++calls; });
    waitFor(calls, 3);
    EXPECT_FALSE(bytes.has_value());
    // A refused connection brings no body, so nothing replaces the removed file. A failed download
    // therefore costs the caller the old content.
    EXPECT_FALSE(fs::exists(old));
}

// For a caller that needs only the saved file: the same request and file, an answer of whether
// it succeeded, and the cache-busting query when asked.
TEST_F(WebExtentionsTest, SaveWebFileTellsWhetherTheFileWasSaved) {
    const fs::path path = player.root().path() / "saved" / "a.txt";
    int calls = 0;
    std::vector<bool> saved;
    WebExtentions::SaveWebFile(runner, server.url("/a.txt"), true, path.string(),
                               [&](bool ok) { saved.push_back(ok), ++calls; });
    waitFor(calls);
    EXPECT_EQ(read(path), "alpha");
    ASSERT_FALSE(server.requests("/a.txt").empty());
    EXPECT_FALSE(server.requests("/a.txt").back().query.empty());

    server.fail("/404", 404, "err");
    // Uses the path that already holds "alpha". The answer is false, yet the file ends up holding
    // the error body, so callers must go by the flag and not by the file's existence.
    WebExtentions::SaveWebFile(runner, server.url("/404"), false, path.string(),
                               [&](bool ok) { saved.push_back(ok), ++calls; });
    waitFor(calls, 2);
    EXPECT_EQ(saved, (std::vector<bool>{true, false}));
    EXPECT_EQ(read(path), "err");
}

// A folder at the save path is no file: it stays, with what it holds, and the request gives null.
TEST_F(WebExtentionsTest, AFolderAtTheSavePathStaysAndGivesNothing) {
    // Both kinds are needed: std::filesystem::remove deletes an empty folder but fails on one with
    // content, so only the empty one would vanish unnoticed.
    const fs::path empty = player.root().path() / "empty-folder";
    const fs::path full = player.root().path() / "full-folder";
    fs::create_directories(empty);
    write(full / "keep.txt", "kept");
    int calls = 0;
    std::vector<bool> got;
    for (const fs::path& folder : {empty, full}) {
        WebExtentions::GetWebFile(runner, server.url("/a.txt"), folder.string(), [&](auto b) {
            got.push_back(b.has_value());
            ++calls;
        });
    }
    waitFor(calls, 2);
    EXPECT_EQ(got, (std::vector<bool>{false, false}));
    EXPECT_TRUE(fs::is_directory(empty));
    EXPECT_EQ(read(full / "keep.txt"), "kept");
}

// A path with no folder part is refused: an error is logged, no request goes out and the callback
// never runs. A caller that waits for the callback would wait forever.
TEST_F(WebExtentionsTest, BareFileNameEndsTheTaskWithoutCallback) {
    // Has to exist before the call, so that the error is captured whenever it is logged.
    quilltest::LogCapture log;
    int calls = 0;
    WebExtentions::GetWebFile(runner, server.url("/a.txt"), "bare.bin", [&](auto) { ++calls; });
    player.frames(5);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(log.texts(engine::LogLevel::Error).empty());
}

TEST_F(WebExtentionsTest, NoCallbackOnceTheComponentIsDestroyed) {
    // This answer does not complete by itself, so its requests are still open when the component
    // goes away.
    server.stall("/stall");
    int calls = 0;
    WebExtentions::GetWebText(runner, server.url("/stall"), [&](auto) { ++calls; });
    WebExtentions::GetWebFile(runner, server.url("/a.txt"), "", [&](auto) { ++calls; });
    WebExtentions::GetWebTexture2D(runner, server.url("/stall"),
                                   WebExtentions::TextureCallback([&](auto) { ++calls; }));
    engine::destroy(*runner);
    player.frames(3);
    // The stalled requests can't finish normally, so reaching zero shows that destroying the
    // component ends them instead of leaving them open.
    ASSERT_TRUE(quilltest::stepUntilNet(
        *player, [&] { return player->service<engine::HttpClient>().activeRequests() == 0; }));
    // Leaves time for a late callback to show up before the count is checked.
    player.frames(10);
    EXPECT_EQ(calls, 0);
}

TEST_F(WebExtentionsTest, MissingComponentThrowsAndSendsNothing) {
    // The exception comes out of the call itself, not out of a later frame.
    EXPECT_THROW(WebExtentions::GetWebText(nullptr, server.url("/a.txt"), nullptr),
                 engine::MissingObjectError);
    // A handle taken before the destruction. It is not a plain null, but must be treated as a
    // missing component all the same.
    engine::Ref<webtest::Runner> gone = runner;
    engine::destroy(*runner);
    EXPECT_THROW(WebExtentions::GetWebFile(gone, server.url("/a.txt"), "", nullptr),
                 engine::MissingObjectError);
    // A request queued in spite of the exception would get its chance to be sent here.
    player.frames(3);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WebExtentionsTest, ImagesBecomeTexturesAndSprites) {
    server.serve("/img.jpg", quilltest::makeJpeg(64, 32), "image/jpeg");
    server.serve("/junk", "not an image");
    std::shared_ptr<engine::Texture> png, jpeg, junk;
    std::shared_ptr<engine::SpriteImage> sprite;
    int calls = 0;
    using TC = WebExtentions::TextureCallback;
    WebExtentions::GetWebTexture2D(runner, server.url("/img.png"),
                                   TC([&](auto t) { png = t, ++calls; }));
    WebExtentions::GetWebTexture2D(runner, server.url("/img.jpg"),
                                   TC([&](auto t) { jpeg = t, ++calls; }));
    WebExtentions::GetWebTexture2D(runner, server.url("/junk"),
                                   TC([&](auto t) { junk = t, ++calls; }));
    WebExtentions::GetWebTexture2D(
        runner, server.url("/img.png"),
        WebExtentions::SpriteCallback([&](auto s) { sprite = s, ++calls; }));
    waitFor(calls, 4);
    // The junk texture is non-null too: a body that arrives but can't be decoded gives a 2 by 2
    // texture, so a non-null result alone doesn't prove that an image was read.
    ASSERT_TRUE(png && jpeg && junk && sprite);
    EXPECT_EQ(png->width(), 300);
    EXPECT_EQ(png->height(), 200);
    // Pixel (10, 20) of the generated pattern.
    const std::size_t at = (20 * 300 + 10) * 4;
    // The index is (20 * 300 + 10) * 4 = 24040, at four bytes per pixel. The pattern stores x in
    // the first byte and y in the second, so swapped axes would show.
    EXPECT_EQ(png->pixels()[at], 10);
    EXPECT_EQ(png->pixels()[at + 1], 20);
    EXPECT_EQ(png->pixels()[at + 3], 255);
    EXPECT_EQ(jpeg->width(), 64);
    EXPECT_EQ(jpeg->height(), 32);
    EXPECT_EQ(junk->width(), 2);
    EXPECT_EQ(junk->height(), 2);
    // 300 by 200 pixels at 100 pixels per unit give 3 by 2 units.
    EXPECT_EQ(sprite->size(), (engine::Vec2{3, 2}));
    EXPECT_TRUE(fs::is_empty(cache()));
}

TEST(ToSpriteTest, CoversTheTextureWithItsPivotInTheMiddle) {
    EXPECT_EQ(WebExtentions::ToSprite(nullptr), nullptr);
    auto texture = std::make_shared<engine::Texture>(300, 200);
    auto sprite = WebExtentions::ToSprite(texture);
    ASSERT_TRUE(sprite);
    // The sprite refers to the very texture passed in, not to a copy.
    EXPECT_EQ(sprite->texture(), texture);
    EXPECT_EQ(sprite->rect().width, 300);
    EXPECT_EQ(sprite->rect().height, 200);
    EXPECT_EQ(sprite->size(), (engine::Vec2{3, 2}));
    EXPECT_EQ(sprite->pivot(), (engine::Vec2{0.5f, 0.5f}));
    // The pivot is a fraction of the rect: 0.5 * 300 = 150 and 0.5 * 200 = 100.
    EXPECT_EQ(sprite->pivotPixels(), (engine::Vec2{150, 100}));
    EXPECT_EQ(sprite->pixelsPerUnit(), 100);
    EXPECT_EQ(sprite->extrude(), 0u);
    EXPECT_EQ(sprite->meshType(), engine::SpriteImage::MeshType::Tight);
    // The pointer stays non-null after the release, but a released texture must be turned down
    // just like a null one.
    texture->release();
    EXPECT_EQ(WebExtentions::ToSprite(texture), nullptr);
}

}  // namespace
