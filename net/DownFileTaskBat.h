#pragma once

#include "net/DownFileTaskBase.h"

// A task of several files, fetched one after another. The name is kept for the game code
// (ARCHITECTURE.md, names kept).
class DownFileTaskBat : public DownFileTaskBase {
public:
    std::vector<std::shared_ptr<DownFileInfo>> Downs;

    // The records of `Downs`; the records themselves are shared, not copied.
    std::vector<std::shared_ptr<DownFileInfo>> GetDowns() const override;
};
