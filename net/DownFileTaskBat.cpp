#include "net/DownFileTaskBat.h"

std::vector<std::shared_ptr<DownFileInfo>> DownFileTaskBat::GetDowns() const {
    return Downs;
}
