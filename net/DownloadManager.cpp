#include "net/DownloadManager.h"

#include <algorithm>

#include "engine/GameCode.h"
#include "engine/Log.h"
#include "engine/http/FileSink.h"

namespace {

// A callback's error is logged and the queue goes on with what follows.
template <class F, class... Args>
void call(const F& callback, Args&&... args) {
    if (!callback) {
        return;
    }
    engine::runGameCode("DownloadManager: a callback failed",
                        [&] { callback(std::forward<Args>(args)...); });
}

template <class T>
bool takeFirst(std::list<T>& list, const T& item) {
    const auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

}  // namespace

void DownloadManager::DownloadFile(const std::shared_ptr<DownFileTask>& task) {
    enqueue(task);
}

void DownloadManager::DownloadFileBat(const std::shared_ptr<DownFileTaskBat>& task) {
    enqueue(task);
}

void DownloadManager::enqueue(std::shared_ptr<DownFileTaskBase> task) {
    if (!task) {
        engine::Log::warning("DownloadManager: skipped an absent download task");
        return;
    }
    downFileTaskList.push_back(std::move(task));
    StartDownload();
}

void DownloadManager::CancelDownloadFile(const std::shared_ptr<DownFileTaskBase>& task) {
    if (downFileTaskList.empty() || !task) {
        return;
    }
    takeFirst(downFileTaskList, task);
    canceledDownFileTasks.push_back(task);
}

void DownloadManager::StartDownload() {
    // A handle counts only while its task runs: the engine ends the task when the object is
    // deactivated, and a handle left behind would keep the queue from ever starting again.
    if (coDownload && taskRunning(*coDownload)) {
        return;
    }
    coDownload.reset();
    if (!sceneObject().active()) {
        engine::Log::warning(
            "DownloadManager: the object is inactive; the queue waits for a start");
        return;
    }
    stopAllTasks();
    abortInFlight();
    const std::uint64_t run = ++run_;
    const engine::TaskId id = startTask(coDownloadQueue(run));
    // A run that found the queue empty has ended already: keep no handle, so a later start works.
    if (live(run) && taskRunning(id)) {
        coDownload = id;
    }
}

void DownloadManager::StopDownload() {
    stopAllTasks();
    ++run_;
    coDownload.reset();
    abortInFlight();
}

void DownloadManager::onDestroy() {
    StopDownload();
    MonoSingleton<DownloadManager>::onDestroy();
}

void DownloadManager::abortInFlight() {
    if (request_) {
        const auto request = std::move(request_);
        request->dispose();
    }
}

engine::Task<> DownloadManager::coDownloadQueue(std::uint64_t run) {
    while (live(run)) {
        if (downFileTaskList.empty()) {
            coDownload.reset();
            co_return;
        }
        const std::shared_ptr<DownFileTaskBase> task = downFileTaskList.front();
        std::vector<std::shared_ptr<DownFileInfo>> downs;
        if (engine::runGameCode("DownloadManager: skipped a task",
                                [&] { downs = task->GetDowns(); })) {
            downFileTaskList.pop_front();
            continue;
        }
        bool aborted = false;
        bool succeeded = false;
        for (const std::shared_ptr<DownFileInfo>& info : downs) {
            if (!info) {
                engine::Log::warning("DownloadManager: skipped an absent file record");
                continue;
            }
            const FileEnd end = co_await coDownloadFile(task, info, run);
            if (!live(run)) {
                co_return;  // stopped from a callback: the request is no longer ours
            }
            aborted = aborted || end == FileEnd::Aborted;
            succeeded = succeeded || end == FileEnd::Succeeded;
            abortInFlight();
        }
        if (!downFileTaskList.empty() && downFileTaskList.front() == task) {
            downFileTaskList.pop_front();
        }
        if (!aborted) {
            call(task->OnFinish, succeeded);
            if (!live(run)) {
                co_return;
            }
        }
        co_await engine::endOfFrame();
    }
}

engine::Task<DownloadManager::FileEnd> DownloadManager::coDownloadFile(
    std::shared_ptr<DownFileTaskBase> task, std::shared_ptr<DownFileInfo> info, std::uint64_t run) {
    // An error status leaves whatever is at the save path alone.
    request_ = engine::HttpRequest::get(info->Url,
                                        std::make_shared<engine::FileSink>(info->SavePath, false));
    request_->send();
    for (;;) {
        co_await engine::nextFrame();
        if (takeFirst(canceledDownFileTasks, task)) {
            request_->abort();
            co_return FileEnd::Aborted;
        }
        const engine::HttpResult result = request_->result();
        if (result == engine::HttpResult::Success) {
            call(info->OnProgress, *info, 1.0f);
            if (live(run)) {
                call(info->OnFinish, true);
            }
            co_return FileEnd::Succeeded;
        }
        if (result != engine::HttpResult::InProgress) {
            call(info->OnFinish, false);
            co_return FileEnd::Failed;
        }
        call(info->OnProgress, *info, request_->downloadProgress());
        if (!live(run)) {
            co_return FileEnd::Stopped;
        }
    }
}
