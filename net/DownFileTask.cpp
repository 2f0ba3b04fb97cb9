#include "net/DownFileTask.h"

std::vector<std::shared_ptr<DownFileInfo>> DownFileTask::GetDowns() const {
    return {Down};
}
