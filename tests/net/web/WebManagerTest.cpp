/*
 * Fetches from a local HTTPS server through WebManager and checks what its callbacks receive. A
 * test starts its requests, then steps the player's frames until the expected count is reached,
 * and a few more to catch extra calls. A failed fetch must hand over an empty optional, and a
 * destroyed manager must call nothing.
 */
#include "net/WebManager.h"

#include "engine/SceneObject.h"
#include "tests/net/web/WebFixture.h"

using webtest::WebTest;

namespace {

class WebManagerTest : public WebTest {};

TEST_F(WebManagerTest, FetchesBytesAndTextWithTheUrlUnchanged) {
    // The length is given because the leading zero byte would end a plain C string at once.
    server.serve("/bin", std::string("\x00\x01\xFF", 3));
    server.serve("/bom", "\xEF\xBB\xBFok", "text/plain; charset=iso-8859-1");
    server.fail("/500", 500, "boom");
    WebManager& manager = WebManager::Instance();
    EXPECT_EQ(manager.sceneObject().name(), "Singleton_WebManager");

    // The failed results start out holding a value, so only the callback can have emptied them.
    std::optional<WebManager::Bytes> bytes, failedBytes = WebManager::Bytes{};
    std::optional<std::string> text, failedText = std::string();
    int calls = 0;
    manager.GetFile(server.url("/bin?v=2"), [&](auto b) { bytes = b, ++calls; });
    manager.GetFile(server.url("/500"), [&](auto b) { failedBytes = b, ++calls; });
    // Decoded as UTF-8 whatever the content type says, the mark kept.
    manager.GetTextFile(server.url("/bom"), [&](auto t) { text = t, ++calls; });
    manager.GetTextFile(quilltest::TestHttpsServer::refusedUrl(),
                        [&](auto t) { failedText = t, ++calls; });
    manager.GetTextFile(server.url("/bom"), nullptr);
    waitFor(calls, 4);
    // The fetch without a callback does not count in `calls`, so its request is awaited here:
    // /bin, /500 and /bom twice make 4, and the refused one never reaches this server.
    ASSERT_TRUE(quilltest::stepUntilNet(*player, [&] { return server.requests().size() == 4; }));
    player.frames(5);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(bytes, (WebManager::Bytes{0x00, 0x01, 0xFF}));
    EXPECT_FALSE(failedBytes.has_value());
    EXPECT_EQ(text, "\xEF\xBB\xBFok");
    EXPECT_FALSE(failedText.has_value());
    EXPECT_EQ(server.requests("/bin").at(0).query, "v=2");
    EXPECT_EQ(server.requests("/bom").size(), 2u);
}

TEST_F(WebManagerTest, NoCallbackAfterTheManagerIsDestroyed) {
    server.stall("/stall");
    int calls = 0;
    WebManager::Instance().GetFile(server.url("/stall"), [&](auto) { ++calls; });
    engine::destroy(WebManager::Instance().sceneObject());
    // The stalled fetch has to be gone first; the frames after that give a late callback time to
    // show.
    ASSERT_TRUE(quilltest::stepUntilNet(
        *player, [&] { return player->service<engine::HttpClient>().activeRequests() == 0; }));
    player.frames(5);
    EXPECT_EQ(calls, 0);
}

}  // namespace
