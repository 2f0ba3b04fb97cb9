#include "net/DownloadManager.h"

#include <stdexcept>

#include "engine/SceneObject.h"
#include "tests/net/download/DownloadFixture.h"

namespace fs = std::filesystem;

namespace {

class DownloadManagerTest : public downloadtest::DownloadTest {
protected:
    DownloadManager& queue() { return DownloadManager::Instance(); }

    // A record whose callbacks write "<name> progress|ok|fail" lines to `events`.
    std::shared_ptr<DownFileInfo> file(const std::string& name, const std::string& path) {
        auto info = std::make_shared<DownFileInfo>();
        info->Url = server.url(path);
        info->SavePath = pathOf(name);
        info->OnProgress = [this, name](DownFileInfo& self, float p) {
            EXPECT_EQ(self.SavePath, pathOf(name));
            progress[name].push_back(p);
            progressFrames[name].push_back(player->frameCount());
            if (p == 1.0f) {
                events.push_back(name + " progress 1");
            }
        };
        info->OnFinish = [this, name](bool ok) { events.push_back(name + (ok ? " ok" : " fail")); };
        return info;
    }
    std::shared_ptr<DownFileTaskBat> batch(const std::string& name,
                                           std::vector<std::shared_ptr<DownFileInfo>> downs) {
        auto task = std::make_shared<DownFileTaskBat>();
        task->Downs = std::move(downs);
        task->OnFinish = [this, name](bool ok) {
            events.push_back(name + (ok ? " true" : " false"));
        };
        return task;
    }
    std::shared_ptr<DownFileTask> single(const std::string& name, std::shared_ptr<DownFileInfo> d) {
        auto task = std::make_shared<DownFileTask>();
        task->Down = std::move(d);
        task->OnFinish = [this, name](bool ok) {
            events.push_back(name + (ok ? " true" : " false"));
        };
        return task;
    }
    bool saw(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    void waitFor(const std::string& event) {
        ASSERT_TRUE(stepUntil([&] { return saw(event); })) << event;
    }

    std::vector<std::string> events;
    std::map<std::string, std::vector<float>> progress;
    std::map<std::string, std::vector<long long>> progressFrames;
};

TEST_F(DownloadManagerTest, ABatchWhoseSecondFileFailsFinishesTrue) {
    server.serve("/1", "one");
    server.fail("/404", 404, "missing");
    server.serve("/3", "three");
    write(pathOf("2"), "kept");
    queue().DownloadFileBat(batch("task", {file("1", "/1"), file("2", "/404"), file("3", "/3")}));
    // The queue task's first step sends the first request within the call.
    EXPECT_EQ(client().activeRequests(), 1u);
    const long long sent = player->frameCount();
    waitFor("task true");
    EXPECT_EQ(events, (std::vector<std::string>{"1 progress 1", "1 ok", "2 fail", "3 progress 1",
                                                "3 ok", "task true"}));
    EXPECT_EQ(progressFrames["1"].front(), sent + 1);
    for (float p : progress["1"]) {
        EXPECT_TRUE(p >= 0 && p <= 1) << p;
    }
    EXPECT_EQ(read(pathOf("1")), "one");
    EXPECT_EQ(read(pathOf("3")), "three");
    // An error status's body never replaces what is at the save path.
    EXPECT_EQ(read(pathOf("2")), "kept");
    // No range header, no query added.
    EXPECT_FALSE(server.requests("/1").at(0).header("Range").has_value());
    EXPECT_TRUE(server.requests("/1").at(0).query.empty());
}

TEST_F(DownloadManagerTest, TaskOutcomesAndBadInputAreSkipped) {
    server.fail("/500", 500);
    server.serve("/ok", "fine");
    quilltest::LogCapture log;
    // Started empty, the queue stays startable.
    queue().StartDownload();
    auto allFail = batch("all-fail", {file("a", "/500"), file("b", "/x")});
    allFail->Downs[1]->Url = quilltest::TestHttpsServer::refusedUrl("/x");
    queue().DownloadFileBat(allFail);
    queue().DownloadFileBat(batch("empty", {}));
    queue().DownloadFile(nullptr);
    queue().DownloadFile(single("absent", nullptr));
    auto throwing = file("t", "/ok");
    throwing->OnFinish = [](bool) { throw std::runtime_error("game code failed"); };
    queue().DownloadFileBat(batch("throwing", {throwing, nullptr, file("after", "/ok")}));
    waitFor("throwing true");
    EXPECT_EQ(events, (std::vector<std::string>{"a fail", "b fail", "all-fail false", "empty false",
                                                "absent false", "t progress 1", "after progress 1",
                                                "after ok", "throwing true"}));
    EXPECT_TRUE(log.contains("DownloadManager: skipped an absent download task"));
    EXPECT_TRUE(log.contains("DownloadManager: a callback failed: game code failed"));
    EXPECT_EQ(log.count("DownloadManager: skipped an absent file record"), 2u);

    // Still idle and startable afterwards.
    player.frames(2);
    queue().DownloadFile(single("later", file("l", "/ok")));
    waitFor("later true");
}

TEST_F(DownloadManagerTest, CancellingTheCurrentBatchAbortsOnlyItsFileInFlight) {
    server.serve("/1", "one");
    server.stallAfter("/2", std::string(50000, 'x'), 10000);
    server.serve("/3", "three");
    server.serve("/next", "next");
    auto current = batch("batch", {file("1", "/1"), file("2", "/2"), file("3", "/3")});
    queue().DownloadFileBat(current);
    queue().DownloadFile(single("next", file("n", "/next")));
    ASSERT_TRUE(
        stepUntil([&] { return server.requests("/2").size() == 1 && progress["2"].size() > 2; }));
    queue().CancelDownloadFile(current);
    waitFor("next true");
    player.frames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"1 progress 1", "1 ok", "3 progress 1", "3 ok",
                                                "n progress 1", "n ok", "next true"}));
    EXPECT_EQ(server.requests("/2").size(), 1u);
    EXPECT_EQ(client().activeRequests(), 0u);
}

TEST_F(DownloadManagerTest, CancelledWaitingTasksAreNeverFetched) {
    server.serve("/a", "a");
    server.serve("/b", "b");
    server.serve("/c", "c");
    auto a = single("A", file("a", "/a"));
    auto b = single("B", file("b", "/b"));
    queue().DownloadFile(a);
    queue().DownloadFile(b);
    queue().CancelDownloadFile(b);
    waitFor("A true");
    player.frames(5);
    EXPECT_EQ(events, (std::vector<std::string>{"a progress 1", "a ok", "A true"}));
    EXPECT_TRUE(server.requests("/b").empty());

    // With the queue empty a cancel does nothing, so this task runs normally.
    auto c = single("C", file("c", "/c"));
    queue().CancelDownloadFile(c);
    queue().DownloadFile(c);
    waitFor("C true");

    // B's cancellation is still on record: queued again, its first file is aborted and the task
    // gets no finish; the entry is used up by then.
    events.clear();
    queue().DownloadFile(b);
    queue().DownloadFile(single("C2", file("c", "/c")));
    waitFor("C2 true");
    EXPECT_EQ(events, (std::vector<std::string>{"c progress 1", "c ok", "C2 true"}));
    queue().DownloadFile(b);
    waitFor("B true");
}

TEST_F(DownloadManagerTest, StopAbortsTheFileInFlightAndARestartBeginsTheFirstTaskAgain) {
    server.serve("/1", "one");
    server.stallAfter("/2", std::string(50000, 'x'), 10000);
    queue().DownloadFileBat(batch("A", {file("1", "/1"), file("2", "/2")}));
    ASSERT_TRUE(
        stepUntil([&] { return server.requests("/2").size() == 1 && progress["2"].size() > 2; }));
    queue().StopDownload();
    EXPECT_EQ(client().activeRequests(), 0u);
    player.frames(5);
    EXPECT_EQ(events, (std::vector<std::string>{"1 progress 1", "1 ok"}));

    server.serve("/2", "two");
    server.serve("/b", "b");
    queue().DownloadFile(single("B", file("b", "/b")));
    waitFor("B true");
    EXPECT_EQ(events, (std::vector<std::string>{"1 progress 1", "1 ok", "1 progress 1", "1 ok",
                                                "2 progress 1", "2 ok", "A true", "b progress 1",
                                                "b ok", "B true"}));
    EXPECT_EQ(server.requests("/1").size(), 2u);
    EXPECT_EQ(read(pathOf("2")), "two");

    // Destroying the manager aborts its file in flight too.
    server.stall("/stall");
    queue().DownloadFile(single("S", file("s", "/stall")));
    EXPECT_EQ(client().activeRequests(), 1u);
    engine::destroy(queue().sceneObject());
    EXPECT_EQ(client().activeRequests(), 0u);
    player.frames(3);
    EXPECT_FALSE(saw("s fail") || saw("S false"));
}

TEST_F(DownloadManagerTest, AQueueWhoseObjectWasDeactivatedStartsAgain) {
    server.stallAfter("/1", std::string(50000, 'x'), 10000);
    queue().DownloadFile(single("A", file("1", "/1")));
    ASSERT_TRUE(stepUntil([&] { return progress["1"].size() > 2; }));
    engine::SceneObject& object = queue().sceneObject();
    object.setActive(false);
    player.frames(2);
    quilltest::LogCapture log;
    server.serve("/2", "two");
    queue().DownloadFile(single("B", file("2", "/2")));  // waits: nothing runs on the object
    EXPECT_TRUE(
        log.contains("DownloadManager: the object is inactive; the queue waits for a start"));
    player.frames(3);
    EXPECT_TRUE(server.requests("/2").empty());

    object.setActive(true);
    server.serve("/1", "one");
    queue().StartDownload();
    waitFor("B true");
    EXPECT_EQ(events, (std::vector<std::string>{"1 progress 1", "1 ok", "A true", "2 progress 1",
                                                "2 ok", "B true"}));
    EXPECT_EQ(read(pathOf("1")), "one");
    EXPECT_EQ(client().activeRequests(), 0u);
}

}  // namespace
