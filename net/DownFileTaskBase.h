#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "net/DownFileInfo.h"

// A task of the download queue: one file or a batch.
class DownFileTaskBase {
public:
    virtual ~DownFileTaskBase() = default;

    // Called once after all the task's files, with true when at least one of them succeeded;
    // not for a task cancelled while it was being worked.
    std::function<void(bool success)> OnFinish;

    // The task's files in the order they are fetched; an absent record is skipped.
    virtual std::vector<std::shared_ptr<DownFileInfo>> GetDowns() const = 0;

protected:
    DownFileTaskBase() = default;
};
