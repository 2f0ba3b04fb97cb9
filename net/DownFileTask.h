#pragma once

#include "net/DownFileTaskBase.h"

// A task of one file.
class DownFileTask : public DownFileTaskBase {
public:
    std::shared_ptr<DownFileInfo> Down;

    // One element, `Down`, even when it is absent.
    std::vector<std::shared_ptr<DownFileInfo>> GetDowns() const override;
};
