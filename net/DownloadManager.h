#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>

#include "engine/Task.h"
#include "engine/http/HttpRequest.h"
#include "foundation/MonoSingleton.h"
#include "net/DownFileTask.h"
#include "net/DownFileTaskBat.h"

// A first-in, first-out queue of download tasks, worked one file at a time by a task on the
// component. Tasks are held by reference: the caller may cancel one later with the same object.
class DownloadManager : public MonoSingleton<DownloadManager> {
public:
    // Appends the task and starts the queue when it is idle. An absent task is logged and skipped.
    void DownloadFile(const std::shared_ptr<DownFileTask>& task);
    // The name is kept for the game code (ARCHITECTURE.md, names kept).
    void DownloadFileBat(const std::shared_ptr<DownFileTaskBat>& task);
    // Takes a waiting task out of the queue, or aborts the current task's file in flight (its
    // later files are still fetched, and the task gets no finish). Nothing when the queue is empty.
    void CancelDownloadFile(const std::shared_ptr<DownFileTaskBase>& task);
    // Starts working the queue unless it runs already; on an inactive object the tasks wait for a
    // start once it is active again.
    void StartDownload();
    // Ends the work and aborts the file in flight; the queue stays, and the next start begins
    // again with its first task.
    void StopDownload();

protected:
    void onDestroy() override;

private:
    void enqueue(std::shared_ptr<DownFileTaskBase> task);
    bool live(std::uint64_t run) const { return run == run_; }
    void abortInFlight();
    // How the work on one file ended; Stopped when the run was stopped from a callback.
    enum class FileEnd { Succeeded, Failed, Aborted, Stopped };

    engine::Task<> coDownloadQueue(std::uint64_t run);
    // Fetches one file of `task`, reporting its progress and finish.
    engine::Task<FileEnd> coDownloadFile(std::shared_ptr<DownFileTaskBase> task,
                                         std::shared_ptr<DownFileInfo> info, std::uint64_t run);

    std::list<std::shared_ptr<DownFileTaskBase>> downFileTaskList;
    std::list<std::shared_ptr<DownFileTaskBase>> canceledDownFileTasks;
    std::optional<engine::TaskId> coDownload;
    // The file in flight, held here so that a stop aborts it at once.
    std::unique_ptr<engine::HttpRequest> request_;
    // Counts the runs of the queue task: one that was stopped from inside a callback sees that it
    // is no longer the live run and ends at once.
    std::uint64_t run_ = 0;
};
